// The window as its own process, on the virtual sensor, ended by a signal as
// a desktop session ends it at logout: it closes its port, and so removes the
// port's lock file, and exits normally.
#include "link/port_holder.h"
#include "support/virtual_sensor_process.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// The lock file the window took for the device, once it has taken one.
QString takenLockFile(const QString& device)
{
    for (const QString& lockFile : serialLockFiles(device)) {
        if (QFileInfo::exists(lockFile))
            return lockFile;
    }
    return {};
}

}  // namespace

class TestWindowStopSignals : public QObject {
    Q_OBJECT

private slots:
    void closesItsPortAndExits_data();
    void closesItsPortAndExits();
};

void TestWindowStopSignals::closesItsPortAndExits_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TestWindowStopSignals::closesItsPortAndExits()
{
    QFETCH(int, signal);
    VirtualSensorProcess sensor;
    QVERIFY(sensor.start());
    const QString device = QFileInfo(sensor.portsFolder() + QStringLiteral("/COM4")).canonicalFilePath();
    QVERIFY(!device.isEmpty());

    // A portable copy: its own comm.set beside it names COM4, which the
    // sensor publishes in TV4182E_PORT_DIR.
    QTemporaryDir programFolder;
    QVERIFY(programFolder.isValid());
    const QString program = programFolder.filePath(QStringLiteral("tv4182e"));
    QVERIFY(QFile::copy(QStringLiteral(TV4182E_WINDOW_PATH), program));
    QFile settings(programFolder.filePath(QStringLiteral("comm.set")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    QVERIFY(settings.write("4,9600\r\n") == 8);
    settings.close();

    QProcess window;
    window.setProcessChannelMode(QProcess::ForwardedChannels);
    window.start(program, {});
    QVERIFY(window.waitForStarted());
    const auto holderPid = [&device] { return findPortHolder(device).value_or(PortHolder{}).pid; };
    QTRY_COMPARE_WITH_TIMEOUT(holderPid(), window.processId(), 30000);
    const QString lockFile = takenLockFile(device);
    QVERIFY(!lockFile.isEmpty());

    QCOMPARE(::kill(pid_t(window.processId()), signal), 0);
    QVERIFY(window.waitForFinished(30000));
    QCOMPARE(window.exitStatus(), QProcess::NormalExit);
    QCOMPARE(window.exitCode(), 0);
    QVERIFY2(!QFileInfo::exists(lockFile), qPrintable(lockFile));
}

QTEST_GUILESS_MAIN(TestWindowStopSignals)
#include "tst_window_stop_signals.moc"
