// Shows the main window as it is built, with no port and no handlers, or the
// port-assignment dialog with two pseudo-terminals as its devices, waits for
// its first paint and saves what it shows to the file named on the command
// line. With --once it runs the real window instead and saves it after one
// "单次" on the port its comm.set names; with --watching it polls that port
// and saves the trend and the traffic log after a while. Every picture is in
// the language the environment asks for, as the program is.

#include "app/app_identity.h"
#include "app/frm_main.h"
#include "app/program_start.h"
#include "link/qt_comm_control.h"
#include "support/fake_device_enumerator.h"
#include "support/recording_message_boxes.h"
#include "ui/assign_port_dialog.h"
#include "first_paint_watch.h"
#include "ui/main_window_controls.h"
#include "ui/traffic_log_window.h"
#include "ui/trend_chart.h"
#include "ui/trend_window.h"
#include "ui/watch_feed.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTimer>
#include <QTreeView>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeWidget>
#include <QWidget>

#include <pty.h>
#include <unistd.h>

#include <array>

namespace {

// Saves what the widget shows once it has been painted, then ends the program.
void saveAfterFirstPaint(QWidget& widget, const QString& path)
{
    new FirstPaintWatch(&widget, {}, [&widget, path] {
        const bool saved = widget.grab().save(path, "PNG");
        if (!saved)
            QTextStream(stderr) << "cannot write " << path << '\n';
        QCoreApplication::exit(saved ? 0 : 1);
    });
}

// Two USB adapters as the dialog would list them, played by pseudo-terminals
// with by-id names in a folder of their own; the first is assigned COM4,
// the port open in the window, and the dialog has just given the second COM5.
int showAssignPortDialog(const QString& output)
{
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/serial-XXXXXX"));
    std::array<int, 2> masters{};
    std::array<int, 2> slaves{};
    for (std::size_t i = 0; i < masters.size(); ++i) {
        if (openpty(&masters[i], &slaves[i], nullptr, nullptr, nullptr) != 0)
            return 1;
    }
    QDir(root.path()).mkdir(QStringLiteral("by-id"));
    FakeDeviceEnumerator devices;
    devices.table = {
        {QString::fromLocal8Bit(ttyname(slaves[0])), QStringLiteral("FT232R USB UART"), QStringLiteral("FTDI"),
         QStringLiteral("A50285BI"), QStringLiteral("0403:6001"),
         root.filePath(QStringLiteral("by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"))},
        {QString::fromLocal8Bit(ttyname(slaves[1])), QStringLiteral("USB Serial"), QStringLiteral("QinHeng Electronics"),
         QString(), QStringLiteral("1a86:7523"), root.filePath(QStringLiteral("by-id/usb-1a86_USB_Serial-if00-port0"))},
    };
    for (const SerialDevice& device : std::as_const(devices.table))
        QFile::link(device.path, device.stableName);
    const PortAssignments assignments(root.filePath(QStringLiteral("ports")));
    assignments.assign(4, devices.table.at(0));

    AssignPortDialog dialog(devices, assignments, 4);
    dialog.findChild<QTreeWidget*>(QStringLiteral("lstDevices"))->topLevelItem(1)->setSelected(true);
    dialog.findChild<QComboBox*>(QStringLiteral("cboComNumber"))->setCurrentIndex(4);
    dialog.findChild<QPushButton*>(QStringLiteral("cmdAssign"))->click();
    saveAfterFirstPaint(dialog, output);
    dialog.show();
    const int result = QApplication::exec();
    for (std::size_t i = 0; i < masters.size(); ++i) {
        ::close(masters[i]);
        ::close(slaves[i]);
    }
    return result;
}

// The window after one "单次" on its saved port, once the reply has filled
// the value boxes (or after 10 s without one, which fails).
int showOnce(const QString& settingsFile, const QString& output)
{
    QtCommControl port;
    RecordingMessageBoxes boxes;
    frmMain window(port, boxes, settingsFile);
    showCentred(window);
    QObject::connect(&window.watchFeed(), &WatchFeed::measurementsDecoded, &window, [&] {
        // The handler paints the reply before it returns; a moment more lets the screen catch up.
        QTimer::singleShot(200, &window, [&] {
            const bool saved = window.grab().save(output, "PNG");
            if (!saved)
                QTextStream(stderr) << "cannot write " << output << '\n';
            QCoreApplication::exit(saved ? 0 : 1);
        });
    });
    QTimer::singleShot(10000, [] {
        QTextStream(stderr) << "no reply to the measurement read\n";
        QCoreApplication::exit(1);
    });
    QTimer::singleShot(0, window.controls().comDoOnce, &QPushButton::click);
    return QApplication::exec();
}

// The window polling its saved port every `periodMs` with both watching
// windows open; after `seconds` the trend (its cursor on a sample a tenth
// from the end) and the traffic log are saved.
int showWatching(int seconds, const QString& periodMs, const QString& settingsFile, const QString& trendOutput,
                 const QString& logOutput)
{
    QtCommControl port;
    RecordingMessageBoxes boxes;
    frmMain window(port, boxes, settingsFile);
    showCentred(window);
    window.controls().txtTimerSet->setText(periodMs);
    window.controls().cmdOneM->click();
    window.openTrendWindow();
    window.openTrafficLog();
    auto* trend = window.findChild<TrendWindow*>();
    auto* log = window.findChild<TrafficLogWindow*>();
    trend->setGeometry(40, 40, 900, 680);
    log->setGeometry(60, 80, 940, 520);

    QTimer::singleShot(seconds * 1000, [&] {
        const qint64 samples = trend->history().size();
        if (samples > 0)
            trend->chart()->setCursorSample(samples - 1 - samples / 10);
        log->refresh();
        QCoreApplication::processEvents();
        log->view()->scrollToBottom();
        QCoreApplication::processEvents();
        const bool saved = trend->grab().save(trendOutput, "PNG") && log->grab().save(logOutput, "PNG");
        QTextStream(stdout) << "samples " << samples << ", log entries " << window.watchFeed().record().size()
                            << ", port events " << window.eventCount() << '\n';
        QCoreApplication::exit(saved ? 0 : 1);
    });
    return QApplication::exec();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const bool dialog = arguments.size() == 3 && arguments.at(1) == QLatin1String("--assign-port-dialog");
    const bool watching = arguments.size() == 7 && arguments.at(1) == QLatin1String("--watching");
    const bool once = arguments.size() == 4 && arguments.at(1) == QLatin1String("--once");
    if (arguments.size() != 2 && !dialog && !watching && !once) {
        QTextStream(stderr) << "usage: ui_preview [--assign-port-dialog] OUTPUT.png\n"
                               "       ui_preview --once COMM_SET OUTPUT.png\n"
                               "       ui_preview --watching SECONDS PERIOD_MS COMM_SET TREND.png LOG.png\n";
        return 2;
    }
    prepareApplication();
    if (once)
        return showOnce(arguments.at(2), arguments.at(3));
    if (watching)
        return showWatching(arguments.at(2).toInt(), arguments.at(3), arguments.at(4), arguments.at(5), arguments.at(6));
    if (dialog)
        return showAssignPortDialog(arguments.at(2));
    QWidget window;
    buildMainWindow(&window, mainWindowCaption());
    saveAfterFirstPaint(window, arguments.at(1));
    showCentred(window);
    return QApplication::exec();
}
