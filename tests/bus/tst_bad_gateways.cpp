// The bus engine on real lines against peers that misbehave, on loopback:
// a device or gateway that floods the line once asked (a serial line, RTU
// over TCP, Modbus TCP), and gateways that close their connections (when
// idle, after each request, at once on accepting).
#include "bus/bus_poller.h"
#include "english/session_words.h"
#include "link/line_for_port.h"
#include "support/bad_peer.h"

#include <QTest>

using namespace std::chrono;

namespace {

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

Q_DECLARE_METATYPE(BadPeer::Wire)
Q_DECLARE_METATYPE(BadPeer::Behaviour)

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
    QTest::addColumn<BadPeer::Wire>("wire");
    QTest::newRow("serial line") << BadPeer::Wire::Serial;
    QTest::newRow("RTU over TCP") << BadPeer::Wire::RtuOverTcp;
    QTest::newRow("Modbus TCP") << BadPeer::Wire::ModbusTcp;
}

// Each request is answered by a flood: each reading fails as one at once
// (its first try, or while the line had to fall quiet before it, for what
// is left of the flood before), and the flood is told once.
void TestBadGateways::floodIsAFailureOfItsOwn()
{
    QFETCH(BadPeer::Wire, wire);
    BadPeer peer(wire, BadPeer::Behaviour::FloodsWhenAsked);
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
    QTest::addColumn<BadPeer::Wire>("wire");
    QTest::addColumn<BadPeer::Behaviour>("behaviour");
    QTest::addColumn<int>("periodMs");

    // Idle for 300 ms between rounds, closed after 100.
    using enum BadPeer::Wire;
    using enum BadPeer::Behaviour;
    QTest::newRow("RTU over TCP, closed when idle") << RtuOverTcp << ClosesWhenIdle << 300;
    QTest::newRow("Modbus TCP, closed when idle") << ModbusTcp << ClosesWhenIdle << 300;
    QTest::newRow("RTU over TCP, closed after each request") << RtuOverTcp << ClosesAfterEachRequest << 20;
    QTest::newRow("Modbus TCP, closed after each request") << ModbusTcp << ClosesAfterEachRequest << 20;
}

// A connection the gateway closed while it was idle is made anew and the
// request asked again within the round: every sensor is read every round,
// the line is never called down, and the reconnecting is told once.
void TestBadGateways::closedConnectionsAreMadeAgain()
{
    QFETCH(BadPeer::Wire, wire);
    QFETCH(BadPeer::Behaviour, behaviour);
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
    QTest::addColumn<BadPeer::Wire>("wire");
    QTest::newRow("RTU over TCP") << BadPeer::Wire::RtuOverTcp;
    QTest::newRow("Modbus TCP") << BadPeer::Wire::ModbusTcp;
}

// A gateway that accepts each connection and closes it at once: connected
// again after 20, 40, 80, 160 ms… (from the period), not at every reading,
// and said once, beside the first open.
void TestBadGateways::gatewayClosingAtOnceIsBackedOff()
{
    QFETCH(BadPeer::Wire, wire);
    BadPeer peer(wire, BadPeer::Behaviour::AcceptsAndCloses);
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
