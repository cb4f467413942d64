#include "app/program_start.h"

#include "ui/lamps.h"
#include "ui/window_language.h"

#include <QApplication>
#include <QLocale>
#include <QScreen>
#include <QStyle>
#include <QWidget>

void prepareEventLoop()
{
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
}

void setProgramName()
{
    QCoreApplication::setApplicationName(QStringLiteral("tv4182e"));
}

void prepareApplication()
{
    setProgramName();
    QGuiApplication::setDesktopFileName(QStringLiteral("tv4182e"));
    QApplication::setWindowIcon(QIcon(greenLamp().scaled(32, 32)));
    // As Qt programs do: LANGUAGE before LC_ALL, LC_MESSAGES and LANG.
    useWindowLanguage(languageFor(QLocale::system().uiLanguages()));
}

void showCentred(QWidget& window)
{
    window.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(),
                                           window.screen()->availableGeometry()));
    window.show();
}
