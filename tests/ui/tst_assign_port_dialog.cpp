#include "ui/assign_port_dialog.h"
#include "support/fake_device_enumerator.h"
#include "support/pty_pair.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

// Two pseudo-terminals standing in for USB adapters, as the system would
// report them; the first has a stable name in a by-id folder of the test's.
struct TwoAdapters {
    TwoAdapters()
    {
        QDir(root.path()).mkdir(QStringLiteral("by-id"));
        SerialDevice ftdi{first.slavePath(), QStringLiteral("FT232R USB UART"), QStringLiteral("FTDI"),
                          QStringLiteral("A50285BI"), QStringLiteral("0403:6001"),
                          root.filePath(QStringLiteral("by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"))};
        QFile::link(ftdi.path, ftdi.stableName);
        SerialDevice ch340{second.slavePath(), QStringLiteral("USB Serial"), QStringLiteral("QinHeng Electronics"),
                           QString(), QStringLiteral("1a86:7523"), QString()};
        devices.table = {ftdi, ch340};
    }
    bool isValid() const { return root.isValid() && first.isValid() && second.isValid(); }
    const SerialDevice& device(int row) const { return devices.table.at(row); }

    QTemporaryDir root;
    PtyPair first;
    PtyPair second;
    FakeDeviceEnumerator devices;
    const PortAssignments ports{root.filePath(QStringLiteral("ports"))};
};

// The dialog, shown, with its controls found by name.
struct DialogUnderTest {
    DialogUnderTest(const TwoAdapters& adapters, int openPort)
        : DialogUnderTest(adapters, adapters.ports, openPort)
    {
    }
    DialogUnderTest(const TwoAdapters& adapters, const PortAssignments& assignments, int openPort)
        : adaptersValid(adapters.isValid()), dialog(adapters.devices, assignments, openPort)
    {
        dialog.show();
        shown = QTest::qWaitForWindowExposed(&dialog);
        list = dialog.findChild<QTreeWidget*>(QStringLiteral("lstDevices"));
        number = dialog.findChild<QComboBox*>(QStringLiteral("cboComNumber"));
        assign = dialog.findChild<QPushButton*>(QStringLiteral("cmdAssign"));
        remove = dialog.findChild<QPushButton*>(QStringLiteral("cmdRemove"));
        status = dialog.findChild<QLabel*>(QStringLiteral("lblStatus"));
        numberTarget = dialog.findChild<QLabel*>(QStringLiteral("lblComTarget"));
        toGateway = dialog.findChild<QRadioButton*>(QStringLiteral("rdoGateway"));
        gatewayMode = dialog.findChild<QComboBox*>(QStringLiteral("cboGatewayMode"));
        gatewayHost = dialog.findChild<QLineEdit*>(QStringLiteral("txtGatewayHost"));
        gatewayPort = dialog.findChild<QSpinBox*>(QStringLiteral("spnGatewayPort"));
    }
    bool isValid() const
    {
        return adaptersValid && shown && list && number && assign && remove && status && numberTarget && toGateway
               && gatewayMode && gatewayHost && gatewayPort;
    }

    void clickRow(int row) const
    {
        QTreeWidgetItem* item = list->topLevelItem(row);
        // In the device path, which is always in view.
        const QRect rect = list->visualItemRect(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 8, rect.center().y()));
    }
    void chooseNumber(int portNumber) const { number->setCurrentIndex(number->findText(QStringLiteral("COM%1").arg(portNumber))); }
    void click(QPushButton* button) const { QTest::mouseClick(button, Qt::LeftButton); }
    QString cell(int row, int column) const { return list->topLevelItem(row)->text(column); }
    QStringList column(int column) const
    {
        QStringList texts;
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            texts.append(cell(row, column));
        return texts;
    }

    bool adaptersValid = false;
    AssignPortDialog dialog;
    bool shown = false;
    QTreeWidget* list = nullptr;
    QComboBox* number = nullptr;
    QPushButton* assign = nullptr;
    QPushButton* remove = nullptr;
    QLabel* status = nullptr;
    QLabel* numberTarget = nullptr;
    QRadioButton* toGateway = nullptr;
    QComboBox* gatewayMode = nullptr;
    QLineEdit* gatewayHost = nullptr;
    QSpinBox* gatewayPort = nullptr;
};

}  // namespace

class TestAssignPortDialog : public QObject {
    Q_OBJECT

private slots:
    void listsEveryDeviceWithItsFacts();
    void assign_data();
    void assign();
    void remove();
    void unwritableFolder();
    void deviceVanishesWhileOpen();
    void gateway();
    void malformedGatewayHost();
};

void TestAssignPortDialog::listsEveryDeviceWithItsFacts()
{
    TwoAdapters adapters;
    const PortAssignments& assignments = adapters.ports;
    DialogUnderTest d(adapters, 4);
    QVERIFY(d.isValid());
    QCOMPARE(d.dialog.objectName(), QStringLiteral("dlgAssignPort"));

    QCOMPARE(d.list->topLevelItemCount(), 2);
    for (int row = 0; row < 2; ++row) {
        const SerialDevice& device = adapters.device(row);
        const QStringList cells{d.cell(row, AssignPortDialog::Path),         d.cell(row, AssignPortDialog::Description),
                                d.cell(row, AssignPortDialog::Manufacturer), d.cell(row, AssignPortDialog::SerialNumber),
                                d.cell(row, AssignPortDialog::UsbId),        d.cell(row, AssignPortDialog::StableName)};
        QCOMPARE(cells, (QStringList{device.path, device.description, device.manufacturer, device.serialNumber,
                                     device.usbId, device.stableName}));
    }
    QCOMPARE(d.column(AssignPortDialog::Assigned), (QStringList{"", ""}));
    // Without a device chosen there is nothing to assign; the open port is offered first.
    QVERIFY(!d.assign->isEnabled());
    QCOMPARE(d.number->currentText(), QStringLiteral("COM4"));
    QCOMPARE(d.number->count(), 16);

    // Links made by hand, by the path and by the stable name, show as well.
    QVERIFY(QDir().mkpath(assignments.folder()));
    QVERIFY(QFile::link(adapters.device(1).path, assignments.linkPath(7)));
    QVERIFY(QFile::link(adapters.device(1).path, assignments.linkPath(3)));
    QVERIFY(QFile::link(adapters.device(0).stableName, assignments.linkPath(12)));
    d.dialog.refresh();
    QCOMPARE(d.column(AssignPortDialog::Assigned), (QStringList{"COM12", "COM3、COM7"}));
}

void TestAssignPortDialog::assign_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("openPort");
    QTest::addColumn<int>("heldBefore");  // row whose device COMn leads to first, -1 for none
    QTest::addColumn<bool>("inUseNote");

    QTest::newRow("stable-named adapter to COM4, the open port") << 0 << 4 << 4 << -1 << true;
    QTest::newRow("adapter without stable name to COM9") << 1 << 9 << 4 << -1 << false;
    QTest::newRow("COM4 taken from the other adapter") << 0 << 4 << 0 << 1 << false;
}

void TestAssignPortDialog::assign()
{
    QFETCH(int, row);
    QFETCH(int, number);
    QFETCH(int, openPort);
    QFETCH(int, heldBefore);
    QFETCH(bool, inUseNote);

    TwoAdapters adapters;
    const PortAssignments& assignments = adapters.ports;
    if (heldBefore >= 0)
        QCOMPARE(assignments.assign(number, adapters.device(heldBefore)), std::nullopt);
    DialogUnderTest d(adapters, openPort);
    QVERIFY(d.isValid());

    d.clickRow(row);
    QVERIFY(d.assign->isEnabled());
    d.chooseNumber(number);
    d.click(d.assign);

    const SerialDevice& device = adapters.device(row);
    const QString target = device.stableName.isEmpty() ? device.path : device.stableName;
    QCOMPARE(QFile::symLinkTarget(assignments.linkPath(number)), target);
    QStringList assigned{"", ""};
    assigned[row] = QStringLiteral("COM%1").arg(number);
    QCOMPARE(d.column(AssignPortDialog::Assigned), assigned);
    QVERIFY2(d.status->text().startsWith(QStringLiteral("已将 COM%1 分配给 %2。").arg(number).arg(device.path)),
             qPrintable(d.status->text()));
    QCOMPARE(d.status->text().contains(QStringLiteral("正在使用")), inUseNote);
    QVERIFY2(d.numberTarget->text().contains(target), qPrintable(d.numberTarget->text()));
    QVERIFY(d.remove->isEnabled());
    QVERIFY(d.list->topLevelItem(row)->isSelected());
}

void TestAssignPortDialog::remove()
{
    TwoAdapters adapters;
    const PortAssignments& assignments = adapters.ports;
    QCOMPARE(assignments.assign(6, adapters.device(0)), std::nullopt);
    QCOMPARE(assignments.assign(2, adapters.device(1)), std::nullopt);
    DialogUnderTest d(adapters, 6);
    QVERIFY(d.isValid());

    // Choosing an assigned device offers its number.
    d.chooseNumber(1);
    d.clickRow(0);
    QCOMPARE(d.number->currentText(), QStringLiteral("COM6"));
    QVERIFY(d.remove->isEnabled());
    d.click(d.remove);

    QVERIFY(!QFileInfo(assignments.linkPath(6)).isSymLink());
    QCOMPARE(assignments.target(2), adapters.device(1).path);
    QCOMPARE(d.column(AssignPortDialog::Assigned), (QStringList{"", "COM2"}));
    QVERIFY2(d.status->text().startsWith(QStringLiteral("已取消 COM6 的分配。COM6 正在使用")), qPrintable(d.status->text()));
    QVERIFY(!d.remove->isEnabled());
}

void TestAssignPortDialog::unwritableFolder()
{
    TwoAdapters adapters;
    QFile plain(adapters.root.filePath(QStringLiteral("plain")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    const PortAssignments assignments(plain.fileName() + QStringLiteral("/ports"));
    DialogUnderTest d(adapters, assignments, 4);
    QVERIFY(d.isValid());

    d.clickRow(1);
    d.chooseNumber(5);
    d.click(d.assign);

    QVERIFY2(d.status->text().contains(QStringLiteral("Not a directory")), qPrintable(d.status->text()));
    QVERIFY2(d.status->text().contains(assignments.linkPath(5)), qPrintable(d.status->text()));
    QCOMPARE(d.column(AssignPortDialog::Assigned), (QStringList{"", ""}));
    QVERIFY(d.list->topLevelItem(1)->isSelected());
    QCOMPARE(QDir(adapters.root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList{"by-id", "plain"}));
}

void TestAssignPortDialog::deviceVanishesWhileOpen()
{
    TwoAdapters adapters;
    const PortAssignments& assignments = adapters.ports;
    DialogUnderTest d(adapters, 4);
    QVERIFY(d.isValid());
    d.clickRow(1);
    QVERIFY(d.list->topLevelItem(1)->isSelected());

    // Unplugged: the list follows by itself, and nothing else is chosen in its place.
    const SerialDevice unplugged = adapters.devices.table.takeLast();
    QTRY_COMPARE(d.list->topLevelItemCount(), 1);
    QCOMPARE(d.cell(0, AssignPortDialog::Path), adapters.device(0).path);
    QVERIFY(d.list->selectedItems().isEmpty());
    QVERIFY(!d.assign->isEnabled());
    d.click(d.assign);
    QVERIFY(!QDir(assignments.folder()).exists());

    // Plugged in again, it is listed again; the chosen device stays chosen.
    d.clickRow(0);
    adapters.devices.table.append(unplugged);
    QTRY_COMPARE(d.list->topLevelItemCount(), 2);
    QCOMPARE(d.cell(1, AssignPortDialog::Path), unplugged.path);
    QVERIFY(d.list->topLevelItem(0)->isSelected());
    QVERIFY(d.assign->isEnabled());
}

// A gateway's mode, host and port typed in: "分配" writes the link holding
// its name, a dialog opened later offers it again, and "取消分配" removes it.
void TestAssignPortDialog::gateway()
{
    TwoAdapters adapters;
    const PortAssignments& assignments = adapters.ports;
    {
        DialogUnderTest d(adapters, 5);
        QVERIFY(d.isValid());
        QVERIFY(!d.toGateway->isChecked());
        QTest::keyClicks(d.gatewayHost, QStringLiteral("192.168.1.50"));
        QVERIFY(d.toGateway->isChecked());
        QVERIFY(d.assign->isEnabled());
        // The port follows the mode while it is the other mode's usual one.
        QCOMPARE(d.gatewayPort->value(), 502);
        d.gatewayMode->setCurrentIndex(d.gatewayMode->findText(QStringLiteral("RTU over TCP")));
        QCOMPARE(d.gatewayPort->value(), 4001);
        d.click(d.assign);

        const QString name = QStringLiteral("rtu-over-tcp://192.168.1.50:4001");
        QCOMPARE(assignments.target(5), name);
        QVERIFY2(d.status->text().startsWith(QStringLiteral("已将 COM5 分配给网关 %1。COM5 正在使用").arg(name)),
                 qPrintable(d.status->text()));
        QCOMPARE(d.numberTarget->text(), QStringLiteral("COM5 现在指向网关 %1").arg(name));
        QCOMPARE(d.column(AssignPortDialog::Assigned), (QStringList{"", ""}));
    }

    DialogUnderTest d(adapters, 0);
    QVERIFY(d.isValid());
    d.clickRow(0);
    d.chooseNumber(5);
    QVERIFY(d.toGateway->isChecked());
    QVERIFY(d.list->selectedItems().isEmpty());
    QCOMPARE(d.gatewayMode->currentText(), QStringLiteral("RTU over TCP"));
    QCOMPARE(d.gatewayHost->text(), QStringLiteral("192.168.1.50"));
    QCOMPARE(d.gatewayPort->value(), 4001);
    QVERIFY(d.remove->isEnabled());
    d.click(d.remove);
    QCOMPARE(assignments.target(5), QString());
    QVERIFY2(d.status->text().startsWith(QStringLiteral("已取消 COM5 的分配。")), qPrintable(d.status->text()));

    // Choosing a device again makes the device the one to assign.
    d.clickRow(1);
    QVERIFY(!d.toGateway->isChecked());
    d.click(d.assign);
    QCOMPARE(assignments.target(5), adapters.device(1).path);
}

void TestAssignPortDialog::malformedGatewayHost()
{
    TwoAdapters adapters;
    DialogUnderTest d(adapters, 4);
    QVERIFY(d.isValid());
    QTest::keyClicks(d.gatewayHost, QStringLiteral("gw 3"));
    d.click(d.assign);
    QCOMPARE(d.status->text(), QStringLiteral("网关主机名无效：gw 3"));
    QVERIFY(!QDir(adapters.ports.folder()).exists());
}

QTEST_MAIN(TestAssignPortDialog)
#include "tst_assign_port_dialog.moc"
