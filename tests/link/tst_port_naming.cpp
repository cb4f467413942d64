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
    QCOMPARE(devicePathForPortName(name), unlinkedPath);
    QVERIFY(QFile::link("/dev/null", folder.filePath(QStringLiteral("COM4"))));
    QVERIFY(QFile::link("/dev/null", folder.filePath(QStringLiteral("COM255"))));
    const QString linked = devicePathForPortName(name);
    qunsetenv("TV4182E_PORT_DIR");
    QCOMPARE(linked, linkedPath == QLatin1String("/dev/null") ? folder.filePath(name) : linkedPath);
}

QTEST_GUILESS_MAIN(TestPortNaming)
#include "tst_port_naming.moc"
