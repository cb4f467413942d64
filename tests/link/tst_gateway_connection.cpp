// How a line to a gateway makes its connection and keeps it: blocking, the
// host's lookup and every address it has share one time limit and a stop
// cuts it short; driven by notices, nothing waits, and a connection lost is
// a failure that the next write mends. Lookups are fakes (one that never
// answers, one with the addresses a test names); "dead" addresses are
// listening sockets whose queue is full, so a connection to them never
// completes, as to a gateway that is switched off.
#include "link/modbus_tcp_line.h"
#include "link/tcp_line.h"
#include "support/dead_address.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

// A lookup whose answer never comes, as from a name server that is gone.
class SilentLookup final : public HostLookup {
public:
    SilentLookup() { QVERIFY(::pipe2(m_pipe, O_CLOEXEC) == 0); }
    ~SilentLookup() override
    {
        ::close(m_pipe[0]);
        ::close(m_pipe[1]);
    }
    int descriptor() const override { return m_pipe[0]; }
    std::optional<Answer> answer() override { return std::nullopt; }

private:
    int m_pipe[2]{-1, -1};
};

HostLookupStart silentLookup()
{
    return [](const QString&) { return std::make_unique<SilentLookup>(); };
}

HostLookupStart lookupAnswering(const QStringList& addresses)
{
    return [addresses](const QString&) {
        HostLookup::Answer answer;
        for (const QString& address : addresses)
            answer.addresses.emplace_back(address);
        return answeredHostLookup(answer);
    };
}

// The notices a line told, counted.
struct ToldNotices {
    int bytesArrived = 0;
    QList<bool> failures;  // deviceGone of each
    QList<OpenFailure> connectEnds;

    BusLine::Notices notices()
    {
        return {[this] { ++bytesArrived; }, [this](bool gone) { failures << gone; },
                [this](OpenFailure failure) { connectEnds << failure; }};
    }
};

QString nameOf(quint16 port, const char* scheme = "rtu-over-tcp")
{
    return QStringLiteral("%1://gateway.test:%2").arg(QLatin1String(scheme)).arg(port);
}

// A gateway listening on loopback, and a line of the given kind opened to it
// through notices: its connection is made from the event loop.
template <typename Line>
struct LineToLoopback {
    QTcpServer gateway;
    Line line{-1, {5s, lookupAnswering({"127.0.0.1"})}};
    ToldNotices told;

    bool open(const char* scheme)
    {
        line.setNotices(told.notices());
        return gateway.listen(QHostAddress::LocalHost, 0)
               && line.open(nameOf(gateway.serverPort(), scheme), 9600) == OpenFailure::None;
    }
};

}  // namespace

class TestGatewayConnection : public QObject {
    Q_OBJECT

private slots:
    void lookupThatNeverAnswersEndsAtTheLimit();
    void stopDuringTheLookup();
    void deadAddressesShareOneLimit();
    void liveAddressBehindDeadOnes();

    void openDrivenByNoticesDoesNotWait();
    void requestWrittenWhileConnectingLeavesOnceConnected();
    void noNoticeInsideTheSendStep();
    void lostConnectionFailsAndTheNextWriteConnectsAgain();
    void refusedConnectionIsNotTriedAgainAtEveryWrite();
    void modbusTcpFramingStartsAfreshOnANewConnection();
};

void TestGatewayConnection::lookupThatNeverAnswersEndsAtTheLimit()
{
    TcpLine line(-1, {300ms, silentLookup()});
    QCOMPARE(line.open(nameOf(502), 9600), OpenFailure::UnknownHost);
    const GatewayProblem problem = line.gatewayProblem();
    QCOMPARE(problem.reason, GatewayProblem::Reason::LookupTimedOut);
    QCOMPARE(problem.limit, 300ms);
    QCOMPARE(problem.gateway.host, QStringLiteral("gateway.test"));
    QCOMPARE(problem.gateway.port, quint16(502));
    QVERIFY(!line.isOpen());
}

void TestGatewayConnection::stopDuringTheLookup()
{
    int wake[2];
    QVERIFY(::pipe2(wake, O_CLOEXEC) == 0);
    // The stop signal comes while the name is being looked up.
    const HostLookupStart stoppedWhileLooking = [&wake](const QString&) {
        [[maybe_unused]] const ssize_t written = ::write(wake[1], "s", 1);
        return std::make_unique<SilentLookup>();
    };
    TcpLine line(wake[0], {1h, stoppedWhileLooking});
    QCOMPARE(line.open(nameOf(502), 9600), OpenFailure::Other);
    QCOMPARE(line.gatewayProblem().reason, GatewayProblem::Reason::Stopped);
    ::close(wake[0]);
    ::close(wake[1]);
}

void TestGatewayConnection::deadAddressesShareOneLimit()
{
    const DeadAddress first("127.0.0.1", 0);
    QVERIFY(first.port());
    const DeadAddress second("127.0.0.2", first.port());
    const DeadAddress third("127.0.0.3", first.port());
    QVERIFY(second.port() && third.port());

    constexpr auto limit = 1s;
    TcpLine line(-1, {limit, lookupAnswering({"127.0.0.1", "127.0.0.2", "127.0.0.3"})});
    QElapsedTimer took;
    took.start();
    QCOMPARE(line.open(nameOf(first.port()), 9600), OpenFailure::ConnectTimedOut);
    QCOMPARE(line.gatewayProblem().reason, GatewayProblem::Reason::NoAnswer);
    QCOMPARE(line.gatewayProblem().limit, limit);
    // One limit for the three, not one each.
    QVERIFY2(took.elapsed() < 2000, qPrintable(QString::number(took.elapsed())));
}

void TestGatewayConnection::liveAddressBehindDeadOnes()
{
    const DeadAddress first("127.0.0.1", 0);
    QVERIFY(first.port());
    const DeadAddress second("127.0.0.2", first.port());
    QTcpServer gateway;
    QVERIFY(second.port() && gateway.listen(QHostAddress(QStringLiteral("127.0.0.3")), first.port()));

    // Each dead address would take the whole limit if tried alone.
    TcpLine line(-1, {3s, lookupAnswering({"127.0.0.1", "127.0.0.2", "127.0.0.3"})});
    QCOMPARE(line.open(nameOf(first.port()), 9600), OpenFailure::None);
    QVERIFY(gateway.waitForNewConnection(5000));
    QTcpSocket* accepted = gateway.nextPendingConnection();
    QVERIFY(line.write("\x01\x03"));
    QVERIFY(accepted->waitForReadyRead(5000));
    QCOMPARE(accepted->readAll(), QByteArray("\x01\x03"));
}

void TestGatewayConnection::openDrivenByNoticesDoesNotWait()
{
    TcpLine line(-1, {300ms, silentLookup()});
    ToldNotices told;
    line.setNotices(told.notices());
    QCOMPARE(line.open(nameOf(502), 9600), OpenFailure::None);
    QVERIFY(line.isOpen());
    QVERIFY(line.write("\x01\x03"));
    // Nothing is told during open; the end of the connecting is, from the event loop.
    QVERIFY(told.connectEnds.isEmpty());
    QTRY_COMPARE(told.connectEnds, QList<OpenFailure>{OpenFailure::UnknownHost});
    QCOMPARE(line.gatewayProblem().reason, GatewayProblem::Reason::LookupTimedOut);
    QVERIFY(told.failures.isEmpty());
}

void TestGatewayConnection::requestWrittenWhileConnectingLeavesOnceConnected()
{
    LineToLoopback<TcpLine> f;
    QVERIFY(f.open("rtu-over-tcp"));
    auto& [gateway, line, told] = f;
    // Only the last request written waits for the connection.
    QVERIFY(line.write("old"));
    QVERIFY(line.write("new"));
    QTRY_COMPARE(told.connectEnds, QList<OpenFailure>{OpenFailure::None});
    QTRY_VERIFY(gateway.hasPendingConnections());
    QTcpSocket* accepted = gateway.nextPendingConnection();
    QByteArray received;
    QTRY_COMPARE(received += accepted->readAll(), QByteArray("new"));
}

void TestGatewayConnection::noNoticeInsideTheSendStep()
{
    LineToLoopback<TcpLine> f;
    QVERIFY(f.open("rtu-over-tcp"));
    auto& [gateway, line, told] = f;
    QTRY_COMPARE(told.connectEnds, QList<OpenFailure>{OpenFailure::None});
    QTRY_VERIFY(gateway.hasPendingConnections());
    QTcpSocket* accepted = gateway.nextPendingConnection();

    // A late answer reaches the system's buffer (loopback delivers it as it
    // is written); no event loop has run since.
    accepted->write("late");
    QVERIFY(accepted->waitForBytesWritten(5000));
    // The window's send step: the input emptied, the request written.
    line.clearInput();
    QVERIFY(line.write("\x01\x03"));
    QCOMPARE(told.bytesArrived, 0);
    // The answer is told from the event loop instead.
    QTRY_VERIFY(told.bytesArrived > 0);
}

void TestGatewayConnection::lostConnectionFailsAndTheNextWriteConnectsAgain()
{
    LineToLoopback<TcpLine> f;
    QVERIFY(f.open("rtu-over-tcp"));
    auto& [gateway, line, told] = f;
    QTRY_VERIFY(gateway.hasPendingConnections());
    gateway.nextPendingConnection()->abort();

    // A failure of the line, which stays open.
    QTRY_COMPARE(told.failures, QList<bool>{false});
    QVERIFY(line.isOpen());
    QVERIFY(!line.errorText().isEmpty());

    QVERIFY(line.write("again"));
    QTRY_COMPARE(told.connectEnds, (QList<OpenFailure>{OpenFailure::None, OpenFailure::None}));
    QTRY_VERIFY(gateway.hasPendingConnections());
    QTcpSocket* second = gateway.nextPendingConnection();
    QByteArray received;
    QTRY_COMPARE(received += second->readAll(), QByteArray("again"));
}

// A gateway that refused is asked again only once its backoff has run out
// (a second at first): the writes meanwhile fail as the refusal did, with
// no connection tried.
void TestGatewayConnection::refusedConnectionIsNotTriedAgainAtEveryWrite()
{
    LineToLoopback<TcpLine> f;
    QVERIFY(f.open("rtu-over-tcp"));
    auto& [gateway, line, told] = f;
    QTRY_VERIFY(gateway.hasPendingConnections());
    const quint16 port = gateway.serverPort();
    gateway.nextPendingConnection()->abort();
    gateway.close();
    QTRY_COMPARE(told.failures, QList<bool>{false});

    // Lost, it is connected again at the next write, at once: refused.
    QVERIFY(line.write("first"));
    QTRY_COMPARE(told.connectEnds, (QList<OpenFailure>{OpenFailure::None, OpenFailure::ConnectionRefused}));
    const quint64 attempts = line.connectAttempts();
    for (int i = 0; i < 5; ++i)
        QVERIFY(line.write("meanwhile"));
    QTRY_COMPARE(told.connectEnds.count(OpenFailure::ConnectionRefused), 6);
    QCOMPARE(line.connectAttempts(), attempts);

    // Written to again and again, it asks the gateway once its backoff has run out.
    QVERIFY(gateway.listen(QHostAddress::LocalHost, port));
    QTRY_VERIFY_WITH_TIMEOUT((line.write("back"), told.connectEnds.last() == OpenFailure::None), 5000);
    QCOMPARE(line.connectAttempts(), attempts + 1);
}

void TestGatewayConnection::modbusTcpFramingStartsAfreshOnANewConnection()
{
    LineToLoopback<ModbusTcpLine> f;
    QVERIFY(f.open("tcp"));
    auto& [gateway, line, told] = f;
    QTRY_VERIFY(gateway.hasPendingConnections());
    QTcpSocket* first = gateway.nextPendingConnection();

    // A read of one register at 1; the gateway sends half an answer and goes.
    const QByteArray request = QByteArray::fromHex("01 03 00 0D 00 01 15 C9");
    QVERIFY(line.write(request));
    QByteArray received;
    QTRY_COMPARE(received += first->readAll(), QByteArray::fromHex("00 01 00 00 00 06 01 03 00 0D 00 01"));
    first->write(QByteArray::fromHex("00 01 00 00 00 05 01"));
    first->disconnectFromHost();
    QTRY_COMPARE(told.failures.size(), 1);

    // Asked again on a new connection, the whole answer is read as it is.
    QVERIFY(line.write(request));
    QTRY_VERIFY(gateway.hasPendingConnections());
    QTcpSocket* second = gateway.nextPendingConnection();
    received.clear();
    QTRY_COMPARE(received += second->readAll(), QByteArray::fromHex("00 02 00 00 00 06 01 03 00 0D 00 01"));
    second->write(QByteArray::fromHex("00 02 00 00 00 05 01 03 02 FF FC"));
    QTRY_VERIFY(told.bytesArrived > 0);
    QCOMPARE(line.readAvailable().toHex(' '), QByteArray("01 03 02 ff fc f9 f5"));
}

QTEST_GUILESS_MAIN(TestGatewayConnection)
#include "tst_gateway_connection.moc"
