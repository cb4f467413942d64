#include "link/port_naming.h"
#include "link/settings_location.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestPortNaming : public QObject {
    Q_OBJECT

private slots:
    void portPath_data();
    void portPath();
    void defaultFolderBesideSettings();
    void portNames_data();
    void portNames();
    void gatewayLinks_data();
    void gatewayLinks();
};

void TestPortNaming::portPath_data()
{
    QTest::addColumn<QString>("linkName");
    QTest::addColumn<QString>("linkTarget");
    QTest::addColumn<bool>("linkUsed");

    QTest::newRow("COM4 linked to a device") << "COM4" << "/dev/null" << true;
    QTest::newRow("COM4 linked to a vanished device") << "COM4" << "/dev/no-such-tty" << true;
    QTest::newRow("only COM5 linked") << "COM5" << "/dev/null" << false;
    QTest::newRow("no links") << QString() << QString() << false;
}

void TestPortNaming::portPath()
{
    QFETCH(QString, linkName);
    QFETCH(QString, linkTarget);
    QFETCH(bool, linkUsed);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    if (!linkName.isEmpty())
        QVERIFY(QFile::link(linkTarget, folder.filePath(linkName)));
    qputenv("TV4182E_PORT_DIR", folder.path().toLocal8Bit());

    const QString path = portDevicePath(4);
    qunsetenv("TV4182E_PORT_DIR");
    QCOMPARE(path, linkUsed ? folder.filePath(QStringLiteral("COM4")) : QStringLiteral("/dev/ttyS3"));
}

void TestPortNaming::defaultFolderBesideSettings()
{
    // Which comm.set is in use depends on the test's own folder; the ports
    // folder sits beside it either way.
    const QString besideSettings
        = QFileInfo(settingsLocationInUse().settingsFile).path() + QStringLiteral("/ports");
    qunsetenv("TV4182E_PORT_DIR");
    QCOMPARE(portsFolder(), besideSettings);
    qputenv("TV4182E_PORT_DIR", "");
    QCOMPARE(portsFolder(), besideSettings);
    qunsetenv("TV4182E_PORT_DIR");
}

// The command line's --port: "COMn" as the window's entry, anything else a path.
void TestPortNaming::portNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("linkedPath");  // when the ports folder links COM4 and COM255 to it
    QTest::addColumn<QString>("unlinkedPath");

    QTest::newRow("COM4") << "COM4" << "/dev/null" << "/dev/ttyS3";
    QTest::newRow("COM255") << "COM255" << "/dev/null" << "/dev/ttyS254";
    QTest::newRow("COM1") << "COM1" << "/dev/ttyS0" << "/dev/ttyS0";
    QTest::newRow("a device path") << "/dev/ttyUSB0" << "/dev/ttyUSB0" << "/dev/ttyUSB0";
    QTest::newRow("COM0 is a path") << "COM0" << "COM0" << "COM0";
    QTest::newRow("COM256 is a path") << "COM256" << "COM256" << "COM256";
    QTest::newRow("COM04 is a path") << "COM04" << "COM04" << "COM04";
    QTest::newRow("com4 is a path") << "com4" << "com4" << "com4";
}

void TestPortNaming::portNames()
{
    QFETCH(QString, name);
    QFETCH(QString, linkedPath);
    QFETCH(QString, unlinkedPath);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    qputenv("TV4182E_PORT_DIR", folder.path().toLocal8Bit());
    QCOMPARE(lineNameForPortName(name), unlinkedPath);
    QVERIFY(QFile::link("/dev/null", folder.filePath(QStringLiteral("COM4"))));
    QVERIFY(QFile::link("/dev/null", folder.filePath(QStringLiteral("COM255"))));
    const QString linked = lineNameForPortName(name);
    qunsetenv("TV4182E_PORT_DIR");
    QCOMPARE(linked, linkedPath == QLatin1String("/dev/null") ? folder.filePath(name) : linkedPath);
}

// A COMn link whose target is a gateway's name leads to that gateway, read
// as written: Qt's reading would make "tcp://h:502" a path in the folder.
void TestPortNaming::gatewayLinks_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("wellFormed");

    QTest::newRow("Modbus TCP") << "tcp://192.168.1.50:502" << true;
    QTest::newRow("RTU over TCP, a host name") << "rtu-over-tcp://gw-3.local:4001" << true;
    QTest::newRow("IPv6 in brackets") << "tcp://[fe80::1]:502" << true;
    // Named as written, for the open to report the name it cannot use.
    QTest::newRow("no port") << "tcp://192.168.1.50" << false;
    QTest::newRow("port 0") << "rtu-over-tcp://gw:0" << false;
}

void TestPortNaming::gatewayLinks()
{
    QFETCH(QString, target);
    QFETCH(bool, wellFormed);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString link = folder.filePath(QStringLiteral("COM5"));
    QVERIFY(QFile::link(target, link));
    qputenv("TV4182E_PORT_DIR", folder.path().toLocal8Bit());
    const QString forWindow = portDevicePath(5);
    const QString forCommandLine = lineNameForPortName(QStringLiteral("COM5"));
    const PortRoute route = portRoute(5);
    qunsetenv("TV4182E_PORT_DIR");

    QCOMPARE(forWindow, target);
    QCOMPARE(forCommandLine, target);
    QCOMPARE(route.path, link);
    QVERIFY(route.isLink);
    QVERIFY(route.namesGateway);
    QCOMPARE(route.named, target);
    QVERIFY(route.device.isEmpty());
    QCOMPARE(route.gateway.has_value(), wellFormed);
    if (wellFormed)
        QCOMPARE(gatewayName(*route.gateway), target);
}

QTEST_GUILESS_MAIN(TestPortNaming)
#include "tst_port_naming.moc"
