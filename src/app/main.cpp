#include "app/app_identity.h"
#include "app/frm_main.h"
#include "app/program_start.h"
#include "app/qt_message_boxes.h"
#include "link/qt_comm_control.h"
#include "link/settings_location.h"
#include "link/stop_signals.h"

#include "tv4182e_version.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QSocketNotifier>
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
    prepareEventLoop();
    const std::unique_ptr<QCoreApplication> app = printsOnly(argc, argv)
                                                      ? std::make_unique<QCoreApplication>(argc, argv)
                                                      : std::make_unique<QApplication>(argc, argv);
    setProgramName();
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kProgramVersion));

    QCommandLineParser parser;
    parser.setApplicationDescription(applicationTitle());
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

    prepareApplication();

    // A logout's SIGTERM, SIGINT or SIGHUP ends the program as closing the
    // window does: whatever loop runs (a message box's too) ends, and as the
    // objects below go the port is closed, its lock file with it, and the
    // watching windows still open keep their places.
    StopSignals stop;
    QSocketNotifier stopSignal(QSocketNotifier::Read);
    if (stop.install()) {
        stopSignal.setSocket(stop.fd());
        stopSignal.setEnabled(true);
        QObject::connect(&stopSignal, &QSocketNotifier::activated, [] { QCoreApplication::exit(EXIT_SUCCESS); });
    }

    QtCommControl port;
    QtMessageBoxes messages;
    frmMain window(port, messages, location.settingsFile);
    messages.setParent(&window);

    showCentred(window);
    return QApplication::exec();
}
