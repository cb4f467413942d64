// The bus engine on real lines against peers that misbehave, on loopback:
// a device or gateway that floods the line once asked (a serial line, RTU
// over TCP, Modbus TCP), and gateways that close their connections (when
// idle, after each request, at once on accepting). Each peer is a thread
// with plain sockets (a pseudo-terminal for the serial line), since the
// engine blocks the test's own thread while it polls.
#include "bus/bus_poller.h"
#include "english/session_words.h"
#include "link/line_for_port.h"
#include "support/reply_bytes.h"

#include <QTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using namespace std::chrono;

namespace {

enum class Wire { Serial, RtuOverTcp, ModbusTcp };
enum class Behaviour {
    FloodsWhenAsked,         // answers a request with a megabyte of 0xFF, as fast as it is taken
    ClosesWhenIdle,          // answers, and closes a connection idle for 100 ms
    ClosesAfterEachRequest,  // answers, then closes the connection
    AcceptsAndCloses,        // closes each connection as soon as it is made
};

// A flood ends after a megabyte, or after 6 s, so that an engine that waits
// for it to end still finishes the test.
constexpr qsizetype kFloodSize = 1024 * 1024;
constexpr seconds kLongestFlood{6};
constexpr milliseconds kIdleLimit{100};

// What a peer answers a measurement read with: registers 1, 2, 3, …
QByteArray registersPdu(int address, int count)
{
    QByteArray reply;
    reply.append(char(address)).append(char(3)).append(char(2 * count));
    for (int value = 1; value <= count; ++value)
        reply.append(char(0)).append(char(value));
    return reply;
}

// A device or gateway on loopback, in a thread of its own.
class BadPeer {
public:
    BadPeer(Wire wire, Behaviour behaviour)
        : m_wire(wire)
        , m_behaviour(behaviour)
    {
        QVERIFY(::pipe2(m_quit, O_CLOEXEC) == 0);
        if (wire == Wire::Serial) {
            int slave = -1;
            QVERIFY(::openpty(&m_listen, &slave, nullptr, nullptr, nullptr) == 0);
            m_lineName = QString::fromLocal8Bit(::ttyname(slave));
            // The slave stays open here too, so that the master reads no
            // hang-up between the line's opens.
            m_slave = slave;
        } else {
            m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t size = sizeof address;
            QVERIFY(::bind(m_listen, reinterpret_cast<sockaddr*>(&address), size) == 0);
            QVERIFY(::listen(m_listen, 8) == 0);
            QVERIFY(::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size) == 0);
            m_lineName = QStringLiteral("%1://127.0.0.1:%2")
                             .arg(wire == Wire::ModbusTcp ? QStringLiteral("tcp") : QStringLiteral("rtu-over-tcp"))
                             .arg(ntohs(address.sin_port));
        }
        m_thread = std::thread([this] { run(); });
    }
    ~BadPeer()
    {
        [[maybe_unused]] const auto written = ::write(m_quit[1], "x", 1);
        if (m_thread.joinable())
            m_thread.join();
        for (const int fd : {m_listen, m_slave, m_quit[0], m_quit[1]})
            if (fd >= 0)
                ::close(fd);
    }
    BadPeer(const BadPeer&) = delete;
    BadPeer& operator=(const BadPeer&) = delete;

    const QString& lineName() const { return m_lineName; }
    int connections() const { return m_connections; }
    int requestsSeen() const { return m_requests; }

private:
    // Waits for `fd` to show `events`; false on a quit, or when `limit` passes.
    bool await(int fd, short events, milliseconds limit)
    {
        pollfd watched[2] = {{fd, events, 0}, {m_quit[0], POLLIN, 0}};
        return ::poll(watched, 2, int(limit.count())) > 0 && watched[1].revents == 0;
    }
    bool quitting() const
    {
        pollfd watched{m_quit[0], POLLIN, 0};
        return ::poll(&watched, 1, 0) > 0;
    }

    void run()
    {
        if (m_wire == Wire::Serial) {
            while (!quitting())
                serve(m_listen);
            return;
        }
        while (await(m_listen, POLLIN, hours{1})) {
            const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            ++m_connections;
            if (m_behaviour != Behaviour::AcceptsAndCloses)
                serve(client);
            ::close(client);
        }
    }

    // Answers the requests of one connection (or of the pseudo-terminal)
    // until it ends or the peer's behaviour ends it.
    void serve(int fd)
    {
        const milliseconds idle = m_behaviour == Behaviour::ClosesWhenIdle ? kIdleLimit : milliseconds{hours{1}};
        const qsizetype requestSize = m_wire == Wire::ModbusTcp ? 12 : 8;
        QByteArray received;
        while (true) {
            if (!await(fd, POLLIN, idle))
                return;
            char chunk[256];
            const ssize_t count = ::read(fd, chunk, sizeof chunk);
            if (count <= 0)
                return;
            received.append(chunk, count);
            while (received.size() >= requestSize) {
                const QByteArray request = received.left(requestSize);
                received.remove(0, requestSize);
                ++m_requests;
                if (m_behaviour == Behaviour::FloodsWhenAsked) {
                    flood(fd);
                    return;
                }
                if (!send(fd, replyTo(request)))
                    return;
                if (m_behaviour == Behaviour::ClosesAfterEachRequest)
                    return;
            }
        }
    }

    QByteArray replyTo(const QByteArray& request) const
    {
        const int count = quint8(request[m_wire == Wire::ModbusTcp ? 11 : 5]);
        if (m_wire != Wire::ModbusTcp)
            return withCrc(registersPdu(quint8(request[0]), count));
        const QByteArray unitAndPdu = registersPdu(quint8(request[6]), count);
        return request.left(4) + char(unitAndPdu.size() >> 8) + char(unitAndPdu.size() & 0xFF) + unitAndPdu;
    }

    bool send(int fd, const QByteArray& bytes)
    {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            if (!await(fd, POLLOUT, seconds{5}))
                return false;
            const ssize_t count = m_wire == Wire::Serial
                                      ? ::write(fd, bytes.constData() + sent, size_t(bytes.size() - sent))
                                      : ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (count <= 0)
                return false;
            sent += count;
        }
        return true;
    }

    void flood(int fd)
    {
        const QByteArray garbage(4096, char(0xFF));
        const auto end = steady_clock::now() + kLongestFlood;
        for (qsizetype sent = 0; sent < kFloodSize && steady_clock::now() < end && !quitting() && send(fd, garbage);
             sent += garbage.size()) {
        }
    }

    Wire m_wire;
    Behaviour m_behaviour;
    QString m_lineName;
    int m_listen = -1;
    int m_slave = -1;
    int m_quit[2]{-1, -1};
    std::atomic<int> m_connections{0};
    std::atomic<int> m_requests{0};
    std::thread m_thread;
};

// What a poller told, in order.
struct Told {
    std::vector<SensorPoll> polls;
    std::vector<BusEvent> events;

    int count(BusEvent::Kind kind) const
    {
        return int(std::count_if(events.begin(), events.end(), [kind](const BusEvent& event) { return event.kind == kind; }));
    }
    int readings() const
    {
        return int(std::count_if(polls.begin(), polls.end(), [](const SensorPoll& polled) { return bool(polled.reading); }));
    }
    // The events a face says in its log: a line down or up, said once for
    // what keeps happening.
    int said() const
    {
        int said = 0;
        for (const BusEvent& event : events) {
            switch (event.kind) {
            case BusEvent::Kind::LineOpened:
            case BusEvent::Kind::LineFlooded: ++said; break;
            case BusEvent::Kind::OpenFailed: said += event.newReason ? 1 : 0; break;
            case BusEvent::Kind::LineLost:
                said += (event.reconnecting || event.closedAtOnce) ? (event.firstOfKind ? 1 : 0) : 1;
                break;
            case BusEvent::Kind::RoundDone:
            case BusEvent::Kind::RoundsSkipped: break;
            }
        }
        return said;
    }
};

// Polls sensors 1 and 2 on the peer's line for `rounds` rounds.
Told poll(const BadPeer& peer, milliseconds timeout, milliseconds period, int rounds)
{
    const std::unique_ptr<BusLine> line = lineForPort(peer.lineName(), -1);
    RtuMaster master(*line, {9600, int(timeout.count()), 2, false});
    Told told;
    BusPoller poller(master, peer.lineName(), {.addresses = {1, 2}, .period = period, .rounds = rounds},
                     {[&told](const SensorPoll& polled) {
                          told.polls.push_back(polled);
                          return true;
                      },
                      [&told](const BusEvent& event) { told.events.push_back(event); }});
    if (poller.run(-1) != BusPoller::End::RoundsDone)
        qWarning("the poller ended before its rounds were done");
    return told;
}

QString failuresOf(const Told& told)
{
    QStringList said;
    for (const SensorPoll& polled : told.polls)
        said << QStringLiteral("round %1 sensor %2: %3")
                    .arg(polled.round)
                    .arg(polled.address)
                    .arg(polled.reading   ? QStringLiteral("read")
                         : polled.failure ? requestFailureText(*polled.failure)
                                          : QStringLiteral("line down"));
    return said.join(QLatin1Char('\n'));
}

}  // namespace

Q_DECLARE_METATYPE(Wire)
Q_DECLARE_METATYPE(Behaviour)

class TestBadGateways : public QObject {
    Q_OBJECT

private slots:
    void floodIsAFailureOfItsOwn_data();
    void floodIsAFailureOfItsOwn();
    void closedConnectionsAreMadeAgain_data();
    void closedConnectionsAreMadeAgain();
    void gatewayClosingAtOnceIsBackedOff_data();
    void gatewayClosingAtOnceIsBackedOff();
};

void TestBadGateways::floodIsAFailureOfItsOwn_data()
{
    QTest::addColumn<Wire>("wire");
    QTest::newRow("serial line") << Wire::Serial;
    QTest::newRow("RTU over TCP") << Wire::RtuOverTcp;
    QTest::newRow("Modbus TCP") << Wire::ModbusTcp;
}

// Each request is answered by a flood: each reading fails as one at once
// (its first try, or while the line had to fall quiet before it, for what
// is left of the flood before), and the flood is told once.
void TestBadGateways::floodIsAFailureOfItsOwn()
{
    QFETCH(Wire, wire);
    BadPeer peer(wire, Behaviour::FloodsWhenAsked);
    const Told told = poll(peer, milliseconds{500}, milliseconds{50}, 2);

    QCOMPARE(int(told.polls.size()), 4);
    for (const SensorPoll& polled : told.polls) {
        QVERIFY2(polled.failure && polled.kind == FailureKind::Flood, qPrintable(failuresOf(told)));
        QVERIFY(polled.failure->transaction.tries <= 1);
        QVERIFY(polled.failure->transaction.noiseBytes > RtuMaster::kFloodBytes);
        QCOMPARE(polled.failure->transaction.noiseTail, QByteArray(8, char(0xFF)));
    }
    QCOMPARE(told.count(BusEvent::Kind::LineFlooded), 1);
}

void TestBadGateways::closedConnectionsAreMadeAgain_data()
{
    QTest::addColumn<Wire>("wire");
    QTest::addColumn<Behaviour>("behaviour");
    QTest::addColumn<int>("periodMs");

    // Idle for 300 ms between rounds, closed after 100.
    QTest::newRow("RTU over TCP, closed when idle") << Wire::RtuOverTcp << Behaviour::ClosesWhenIdle << 300;
    QTest::newRow("Modbus TCP, closed when idle") << Wire::ModbusTcp << Behaviour::ClosesWhenIdle << 300;
    QTest::newRow("RTU over TCP, closed after each request")
        << Wire::RtuOverTcp << Behaviour::ClosesAfterEachRequest << 20;
    QTest::newRow("Modbus TCP, closed after each request") << Wire::ModbusTcp << Behaviour::ClosesAfterEachRequest << 20;
}

// A connection the gateway closed while it was idle is made anew and the
// request asked again within the round: every sensor is read every round,
// the line is never called down, and the reconnecting is told once.
void TestBadGateways::closedConnectionsAreMadeAgain()
{
    QFETCH(Wire, wire);
    QFETCH(Behaviour, behaviour);
    QFETCH(int, periodMs);
    BadPeer peer(wire, behaviour);
    const int rounds = 4;
    const Told told = poll(peer, milliseconds{500}, milliseconds{periodMs}, rounds);

    QVERIFY2(told.readings() == 2 * rounds, qPrintable(failuresOf(told)));
    // Each asked once, on a connection made for it where the one before was closed.
    QCOMPARE(peer.requestsSeen(), 2 * rounds);
    QVERIFY(peer.connections() >= rounds);
    // The first open, and the first time the gateway closed a connection.
    QCOMPARE(told.said(), 2);
    for (const SensorPoll& polled : told.polls)
        QCOMPARE(polled.availability, Availability::Online);
}

void TestBadGateways::gatewayClosingAtOnceIsBackedOff_data()
{
    QTest::addColumn<Wire>("wire");
    QTest::newRow("RTU over TCP") << Wire::RtuOverTcp;
    QTest::newRow("Modbus TCP") << Wire::ModbusTcp;
}

// A gateway that accepts each connection and closes it at once: connected
// again after 20, 40, 80, 160 ms… (from the period), not at every reading,
// and said once, beside the first open.
void TestBadGateways::gatewayClosingAtOnceIsBackedOff()
{
    QFETCH(Wire, wire);
    BadPeer peer(wire, Behaviour::AcceptsAndCloses);
    const int rounds = 40;
    const Told told = poll(peer, milliseconds{100}, milliseconds{20}, rounds);

    QCOMPARE(told.readings(), 0);
    QCOMPARE(told.said(), 2);
    QCOMPARE(told.count(BusEvent::Kind::LineOpened), 1);
    // Each connection made was closed at once, and the next waited twice as long.
    QList<int> waits;
    for (const BusEvent& event : told.events)
        if (event.kind == BusEvent::Kind::LineLost && event.closedAtOnce)
            waits << int(event.retryIn.count());
    QCOMPARE(peer.connections(), int(waits.size()));
    QVERIFY(waits.size() >= 2 && waits.size() < rounds / 4);
    for (int i = 0; i < waits.size(); ++i)
        QCOMPARE(waits[i], 20 << i);
}

QTEST_GUILESS_MAIN(TestBadGateways)
#include "tst_bad_gateways.moc"
