#include "link/comm_control.h"
#include "link/port_holder.h"
#include "link/qt_comm_control.h"
#include "support/pty_pair.h"
#include "support/without_capability.h"
#include "ui/open_failure_text.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Another program holding a device, run as a child under a name of the test's choosing.
class HoldingProcess {
public:
    HoldingProcess(const QString& programName, const QString& mode, const QString& target)
    {
        QString program = QStringLiteral(TV4182E_HOLD_PATH);
        if (programName != QFileInfo(program).fileName()) {
            program = m_folder.filePath(programName);
            QFile::copy(QStringLiteral(TV4182E_HOLD_PATH), program);
        }
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program, {mode, target});
    }
    ~HoldingProcess()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    HoldingProcess(const HoldingProcess&) = delete;
    HoldingProcess& operator=(const HoldingProcess&) = delete;

    bool holds()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(10000))
                return false;
        }
        return m_process.readLine() == "holding\n";
    }
    qint64 pid() const { return m_process.processId(); }

private:
    QTemporaryDir m_folder;
    QProcess m_process;
};

// The lock file QSerialPort takes for the device: the first of the usual
// folders that the program may write.
QString lockFileQtTakes(const QString& device)
{
    const QStringList candidates = serialLockFiles(device);
    for (const QString& file : candidates) {
        const QFileInfo folder(QFileInfo(file).path());
        if (folder.isReadable() && folder.isWritable())
            return file;
    }
    return {};
}

}  // namespace

class TestPortHolder : public QObject {
    Q_OBJECT

private slots:
    void holderNamed_data();
    void holderNamed();
    void nobodyHolds();
};

void TestPortHolder::holderNamed_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("hint");

    QTest::newRow("pty held open") << "tv4182e-hold" << "open" << false;
    QTest::newRow("lock file held") << "tv4182e-hold" << "lock" << false;
    QTest::newRow("pty held by the braille daemon") << "brltty" << "open" << true;
}

void TestPortHolder::holderNamed()
{
    QFETCH(QString, program);
    QFETCH(QString, mode);
    QFETCH(bool, hint);

    PtyPair pty;
    QVERIFY(pty.isValid());
    const QString lockFile = lockFileQtTakes(pty.slavePath());
    QVERIFY(!lockFile.isEmpty());
    HoldingProcess holder(program, mode, mode == QLatin1String("open") ? pty.slavePath() : lockFile);
    QVERIFY(holder.holds());

    QtCommControl port(pty.locator());
    {
        // Root may open a terminal held for exclusive use; an operator may not.
        const WithoutCapability asOperator(CAP_SYS_ADMIN);
        port.setPortOpen(true);
    }
    QVERIFY(!port.PortOpen());
    QCOMPARE(port.lastOpenFailure(), CommControl::OpenFailure::Busy);
    QCOMPARE(port.lastOpenHolder(), (PortHolder{holder.pid(), program}));

    const QString text = openFailureText(port.lastOpenFailure(), port.lastOpenHolder());
    const QString named = QStringLiteral("串口已被其他程序占用（%1，进程 %2）").arg(program).arg(holder.pid());
    QVERIFY2(text.startsWith(named), qPrintable(text));
    QCOMPARE(text.contains(QLatin1String("systemctl stop brltty")), hint);
    QCOMPARE(text == named, !hint);
}

void TestPortHolder::nobodyHolds()
{
    // This process has the pty open itself, which does not count as another holder.
    PtyPair pty;
    QVERIFY(pty.isValid());
    QCOMPARE(findPortHolder(pty.slavePath()), std::nullopt);
    QCOMPARE(findPortHolder(QStringLiteral("/dev/no-such-tty")), std::nullopt);
}

QTEST_GUILESS_MAIN(TestPortHolder)
#include "tst_port_holder.moc"
