// Runs the real tv4182e-sim and talks to it through its link, as the desktop
// tool would.

#include "sim_test_bytes.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int kWaitMs = 10000;

// The client's end of the line, opened raw like a serial port.
class LineClient {
public:
    explicit LineClient(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK))
    {
        termios settings{};
        if (m_fd >= 0 && ::tcgetattr(m_fd, &settings) == 0) {
            ::cfmakeraw(&settings);
            // The sensor's baud: it hears nothing at another.
            ::cfsetspeed(&settings, B9600);
            ::tcsetattr(m_fd, TCSANOW, &settings);
        }
    }
    ~LineClient()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    LineClient(const LineClient&) = delete;
    LineClient& operator=(const LineClient&) = delete;

    bool isOpen() const { return m_fd >= 0; }

    bool write(const QByteArray& hex)
    {
        const QByteArray bytes = QByteArray::fromHex(hex);
        return ::write(m_fd, bytes.constData(), static_cast<std::size_t>(bytes.size())) == bytes.size();
    }

    // Up to `count` bytes, as hex, or fewer when nothing more comes in time.
    QByteArray read(qsizetype count)
    {
        const QDeadlineTimer deadline(kWaitMs);
        QByteArray received;
        while (received.size() < count) {
            pollfd ready{m_fd, POLLIN, 0};
            if (::poll(&ready, 1, static_cast<int>(deadline.remainingTime())) <= 0)
                break;
            char buffer[64];
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                break;  // the device end has gone
            received.append(buffer, got);
        }
        return received.toHex(' ').toUpper();
    }

private:
    int m_fd;
};

// Without the ports folder from the caller's environment.
QProcessEnvironment cleanEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("TV4182E_PORT_DIR");
    return environment;
}

}  // namespace

class TestSimProcess : public QObject {
    Q_OBJECT

private slots:
    void servesThroughItsLink_data();
    void servesThroughItsLink();
    void timestampsEachRequestAndReply();
    void refusesToStart_data();
    void refusesToStart();
};

void TestSimProcess::servesThroughItsLink_data()
{
    QTest::addColumn<QStringList>("extraArgs");
    QTest::addColumn<bool>("stopBySignal");

    QTest::newRow("stopped by SIGTERM") << QStringList{} << true;
    QTest::newRow("exits by itself after one reply") << QStringList{"--exit-after", "1"} << false;
}

void TestSimProcess::servesThroughItsLink()
{
    QFETCH(QStringList, extraArgs);
    QFETCH(bool, stopBySignal);
    QTemporaryDir ports;
    QVERIFY(ports.isValid());
    const QString link = ports.filePath("COM6");

    QProcess sim;
    sim.setProcessEnvironment(cleanEnvironment());
    sim.start(TV4182E_SIM_PATH, QStringList{"--dir", ports.path(), "--port", "6", "--values",
                                            "2534,5000,100,101,250,3599"} + extraArgs);
    QVERIFY2(sim.waitForStarted(kWaitMs), qPrintable(sim.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(sim.canReadLine(), kWaitMs);
    QCOMPARE(sim.readLine(), "ready " + QFile::encodeName(link) + "\n");
    QVERIFY(QFileInfo(link).isSymLink());

    {
        LineClient client(link);
        QVERIFY(client.isOpen());
        QVERIFY(client.write("01 03 00 00 00 06 C5 C8"));
        QCOMPARE(client.read(17), withCrc("01 03 0C 09 E6 13 88 00 64 00 65 00 FA 0E 0F"));
    }

    if (stopBySignal)
        sim.terminate();
    QVERIFY(sim.waitForFinished(kWaitMs));
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 0);
    QVERIFY(!QFileInfo(link).isSymLink());
}

void TestSimProcess::timestampsEachRequestAndReply()
{
    QTemporaryDir ports;
    QVERIFY(ports.isValid());
    const QString log = ports.filePath("times.log");
    QProcess sim;
    sim.setProcessEnvironment(cleanEnvironment());
    sim.start(TV4182E_SIM_PATH, QStringList{"--dir", ports.path(), "--timestamps", log});
    QVERIFY2(sim.waitForStarted(kWaitMs), qPrintable(sim.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(sim.canReadLine(), kWaitMs);
    sim.readLine();

    timespec before{};
    ::clock_gettime(CLOCK_MONOTONIC, &before);
    {
        LineClient client(ports.filePath("COM4"));
        // Not for this sensor: logged as it arrives, and never answered. The
        // reply to the next request shows that both have been read.
        QVERIFY(client.write(withCrc("02 03 00 00 00 06")));
        QVERIFY(client.write("01 03 00 00 00 06 C5 C8"));
        QCOMPARE(client.read(17).size(), 17 * 3 - 1);
    }
    sim.terminate();
    QVERIFY(sim.waitForFinished(kWaitMs));

    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.size(), 4);  // three lines and the empty rest after the last newline
    QCOMPARE(lines[0].left(3), "rx ");
    QCOMPARE(lines[1].left(3), "rx ");
    QCOMPARE(lines[2].left(3), "tx ");
    // The same clock as this process's, in order.
    const qint64 start = qint64(before.tv_sec) * 1'000'000'000 + before.tv_nsec;
    QVERIFY(start <= lines[0].mid(3).toLongLong());
    QVERIFY(lines[0].mid(3).toLongLong() <= lines[1].mid(3).toLongLong());
    QVERIFY(lines[1].mid(3).toLongLong() <= lines[2].mid(3).toLongLong());
}

void TestSimProcess::refusesToStart_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("occupiedName");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("no ports folder") << QStringList{} << "" << QByteArray("no ports folder");
    QTest::newRow("ports folder missing") << QStringList{"--dir", "%1/missing"} << "" << QByteArray("is not a folder");
    QTest::newRow("COM4 already taken") << QStringList{"--dir", "%1"} << "COM4" << QByteArray("already in use");
    QTest::newRow("timestamps file not writable")
        << QStringList{"--dir", "%1", "--timestamps", "%1/missing/t.log"} << "" << QByteArray("cannot write");
    QTest::newRow("bad option") << QStringList{"--dir", "%1", "--address", "0"} << "" << QByteArray("--address");
}

void TestSimProcess::refusesToStart()
{
    QFETCH(QStringList, args);
    QFETCH(QString, occupiedName);
    QFETCH(QByteArray, message);
    QTemporaryDir ports;
    QVERIFY(ports.isValid());
    for (QString& arg : args)
        arg.replace("%1", ports.path());
    if (!occupiedName.isEmpty()) {
        QFile occupied(ports.filePath(occupiedName));
        QVERIFY(occupied.open(QIODevice::WriteOnly));
    }

    QProcess sim;
    sim.setProcessEnvironment(cleanEnvironment());
    sim.start(TV4182E_SIM_PATH, args);
    QVERIFY(sim.waitForFinished(kWaitMs));
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QVERIFY(sim.exitCode() != 0);
    QCOMPARE(sim.readAllStandardOutput(), QByteArray());
    const QByteArray error = sim.readAllStandardError();
    QVERIFY2(error.contains(message), error.constData());
}

QTEST_GUILESS_MAIN(TestSimProcess)
#include "tst_sim_process.moc"
