#include "link/serial_devices.h"
#include "support/pty_pair.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestSerialDevices : public QObject {
    Q_OBJECT

private slots:
    void stableNames();
    void usbId_data();
    void usbId();
};

void TestSerialDevices::stableNames()
{
    PtyPair first;
    PtyPair second;
    PtyPair unnamed;
    QVERIFY(first.isValid() && second.isValid() && unnamed.isValid());
    QTemporaryDir byId;
    QVERIFY(byId.isValid());
    const QString firstName = byId.filePath(QStringLiteral("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"));
    const QString secondName = byId.filePath(QStringLiteral("usb-1a86_USB_Serial-if00-port0"));
    QVERIFY(QFile::link(first.slavePath(), firstName));
    QVERIFY(QFile::link(second.slavePath(), secondName));
    // A second name for the first adapter, later by name, and a name whose device has gone.
    QVERIFY(QFile::link(first.slavePath(), byId.filePath(QStringLiteral("usb-zz-second-name"))));
    QVERIFY(QFile::link(QStringLiteral("/dev/no-such-tty"), byId.filePath(QStringLiteral("usb-unplugged"))));

    const QHash<QString, QString> names = stableDeviceNames(byId.path());
    const QHash<QString, QString> expected{{first.slavePath(), firstName}, {second.slavePath(), secondName}};
    QCOMPARE(names, expected);
    QVERIFY(!names.contains(unnamed.slavePath()));

    QVERIFY(stableDeviceNames(byId.filePath(QStringLiteral("missing"))).isEmpty());
}

void TestSerialDevices::usbId_data()
{
    QTest::addColumn<int>("vendor");
    QTest::addColumn<int>("product");
    QTest::addColumn<QString>("text");

    QTest::newRow("0403:6001") << 0x0403 << 0x6001 << "0403:6001";
    QTest::newRow("1a86:7523") << 0x1a86 << 0x7523 << "1a86:7523";
    QTest::newRow("0000:000f") << 0 << 0xf << "0000:000f";
}

void TestSerialDevices::usbId()
{
    QFETCH(int, vendor);
    QFETCH(int, product);
    QFETCH(QString, text);
    QCOMPARE(usbIdText(quint16(vendor), quint16(product)), text);
}

QTEST_GUILESS_MAIN(TestSerialDevices)
#include "tst_serial_devices.moc"
