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

QTEST_GUILESS_MAIN(TestPortNaming)
#include "tst_port_naming.moc"
