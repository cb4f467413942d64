#include "app/app_identity.h"
#include "app/frm_main.h"
#include "app/qt_message_boxes.h"
#include "link/qt_comm_control.h"
#include "link/settings_location.h"
#include "ui/lamps.h"

#include "tv4182e_version.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QScreen>
#include <QStyle>
#include <QTextStream>

#include <memory>

namespace {

// Options that print and exit. With one of them no window opens, so no
// display is needed either.
bool printsOnly(int argc, char* argv[])
{
    static const QByteArrayList kPrintingOptions{"--settings-path", "--version", "-v",
                                                 "--help",          "-h",        "--help-all"};
    for (int i = 1; i < argc; ++i) {
        if (kPrintingOptions.contains(QByteArray(argv[i])))
            return true;
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[])
{
    const std::unique_ptr<QCoreApplication> app = printsOnly(argc, argv)
                                                      ? std::make_unique<QCoreApplication>(argc, argv)
                                                      : std::make_unique<QApplication>(argc, argv);
    // The program's name: its settings folder, its desktop entry and its
    // window class. Message boxes carry the title on their own.
    QCoreApplication::setApplicationName(QStringLiteral("tv4182e"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kProgramVersion));

    QCommandLineParser parser;
    parser.setApplicationDescription(kApplicationTitle);
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption settingsPathOption(
        QStringLiteral("settings-path"), QStringLiteral("Print the path of the comm.set in use and exit."));
    parser.addOption(settingsPathOption);
    parser.process(*app);

    const SettingsLocation location = settingsLocationInUse();
    if (parser.isSet(settingsPathOption)) {
        QTextStream(stdout) << QDir::toNativeSeparators(location.settingsFile) << '\n';
        return EXIT_SUCCESS;
    }

    QGuiApplication::setDesktopFileName(QStringLiteral("tv4182e"));
    QApplication::setWindowIcon(QIcon(greenLamp().scaled(32, 32)));

    QtCommControl port;
    QtMessageBoxes messages;
    frmMain window(port, messages, location.settingsFile);
    messages.setParent(&window);

    window.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(),
                                           window.screen()->availableGeometry()));
    window.show();
    return QApplication::exec();
}
