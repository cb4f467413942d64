#include "app/program_start.h"

#include "app/app_identity.h"
#include "ui/lamps.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

void prepareApplication()
{
    QApplication::setApplicationName(kApplicationTitle);
    QApplication::setWindowIcon(QIcon(greenLamp().scaled(32, 32)));
}

void showCentred(QWidget& window)
{
    window.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(),
                                           window.screen()->availableGeometry()));
    window.show();
}
