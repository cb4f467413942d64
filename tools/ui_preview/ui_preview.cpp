// Shows the main window as it is built, with no port and no handlers, or the
// port-assignment dialog with two pseudo-terminals as its devices, waits for
// its first paint and saves what it shows to the file named on the command
// line.

#include "app/app_identity.h"
#include "app/program_start.h"
#include "support/fake_device_enumerator.h"
#include "ui/assign_port_dialog.h"
#include "first_paint_watch.h"
#include "ui/main_window_controls.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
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

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const bool dialog = arguments.size() == 3 && arguments.at(1) == QLatin1String("--assign-port-dialog");
    if (arguments.size() != 2 && !dialog) {
        QTextStream(stderr) << "usage: ui_preview [--assign-port-dialog] OUTPUT.png\n";
        return 2;
    }
    prepareApplication();
    if (dialog)
        return showAssignPortDialog(arguments.at(2));
    QWidget window;
    buildMainWindow(&window, mainWindowCaption());
    saveAfterFirstPaint(window, arguments.at(1));
    showCentred(window);
    return QApplication::exec();
}
