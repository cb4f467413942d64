// tv4182e-bridge against gateways that misbehave, on loopback, seen as an
// administrator sees it: its log and its metrics. A gateway that floods
// each request is counted under a reason of its own and said once; one that
// ends idle connections loses no reading, said once; one that closes each
// connection at once is said once, not at every reading.
#include "bridge_fixtures.h"
#include "support/bad_peer.h"

namespace {

QByteArray config(quint16 metrics, const QString& port, const QString& period)
{
    return QStringLiteral("[metrics]\nlisten = \"127.0.0.1:%1\"\n\n[[bus]]\nname = \"gw\"\nport = \"%2\"\n"
                          "addresses = [1, 2]\nperiod = \"%3\"\ntimeout = \"500ms\"\n")
        .arg(metrics)
        .arg(port, period)
        .toUtf8();
}

// The value of the metrics sample that starts with `sample`, or -1.
double sampleValue(quint16 port, const QString& sample)
{
    const QStringList lines = QString::fromUtf8(httpGet(port, "/metrics")).split(QLatin1Char('\n'));
    const QStringList found = lines.filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(sample)));
    return found.isEmpty() ? -1 : found.first().section(QLatin1Char(' '), -1).toDouble();
}

QString failures(int address, const char* reason)
{
    return QStringLiteral("tv4182e_request_failures_total{bus=\"gw\",address=\"%1\",reason=\"%2\"}")
        .arg(address)
        .arg(QLatin1String(reason));
}

QString requests(int address)
{
    return QStringLiteral("tv4182e_requests_total{bus=\"gw\",address=\"%1\"}").arg(address);
}

}  // namespace

class TestBridgeBadGateways : public QObject {
    Q_OBJECT

private slots:
    void floodIsCountedAndSaidOnce();
    void idleConnectionsClosedLoseNoReading();
    void connectionsClosedAtOnceAreSaidOnce();
};

void TestBridgeBadGateways::floodIsCountedAndSaidOnce()
{
    BadPeer gateway(BadPeer::Wire::RtuOverTcp, BadPeer::Behaviour::FloodsWhenAsked);
    const quint16 metrics = freePort();
    BridgeProcess bridge(config(metrics, gateway.lineName(), QStringLiteral("100ms")));
    bridge.start();

    QVERIFY2(waitUntil([&] { return sampleValue(metrics, failures(2, "flood")) >= 3; }),
             qPrintable(bridge.log().join('\n')));
    QVERIFY(sampleValue(metrics, requests(1)) >= 3);
    QCOMPARE(sampleValue(metrics, failures(1, "timeout")), 0.0);
    QCOMPARE(sampleValue(metrics, QStringLiteral("tv4182e_sensor_up{bus=\"gw\",address=\"1\"}")), 0.0);
    QVERIFY2(bridge.logged(QStringLiteral("^tv4182e-bridge: bus gw: %1: the line is flooded: \\d+ bytes came in one "
                                          "wait, .+; readings fail while it floods \\(said once\\)$")
                               .arg(QRegularExpression::escape(gateway.lineName())))
                 == 1,
             qPrintable(bridge.log().join('\n')));
}

void TestBridgeBadGateways::idleConnectionsClosedLoseNoReading()
{
    BadPeer gateway(BadPeer::Wire::ModbusTcp, BadPeer::Behaviour::ClosesWhenIdle);
    const quint16 metrics = freePort();
    // Idle for 300 ms between rounds; the gateway closes after 100.
    BridgeProcess bridge(config(metrics, gateway.lineName(), QStringLiteral("300ms")));
    bridge.start();

    QVERIFY2(waitUntil([&] { return sampleValue(metrics, requests(2)) >= 5; }), qPrintable(bridge.log().join('\n')));
    for (const int address : {1, 2})
        for (const char* reason : {"timeout", "damaged", "exception", "line_not_quiet", "port", "flood"})
            QCOMPARE(sampleValue(metrics, failures(address, reason)), 0.0);
    QVERIFY(gateway.connections() >= 4);
    QCOMPARE(bridge.logged(QStringLiteral("closed the connection before a request")), 1);
    QCOMPARE(bridge.logged(QStringLiteral("; opening it again$|is open again$|offline")), 0);
}

void TestBridgeBadGateways::connectionsClosedAtOnceAreSaidOnce()
{
    BadPeer gateway(BadPeer::Wire::RtuOverTcp, BadPeer::Behaviour::AcceptsAndCloses);
    const quint16 metrics = freePort();
    BridgeProcess bridge(config(metrics, gateway.lineName(), QStringLiteral("100ms")));
    bridge.start();

    // Tried after 100, 200, 400, 800 ms: five connections within 1.5 s.
    QVERIFY2(waitUntil([&] { return gateway.connections() >= 5; }), qPrintable(bridge.log().join('\n')));
    QVERIFY(bridge.waitForLog(QStringLiteral("offline")));
    QVERIFY2(bridge.logged(QStringLiteral("; trying again, less often, until a connection carries a request$")) == 1,
             qPrintable(bridge.log().join('\n')));
    QCOMPARE(bridge.logged(QStringLiteral("; opening it again$|is open again$")), 0);
}

QTEST_GUILESS_MAIN(TestBridgeBadGateways)
#include "tst_bridge_bad_gateways.moc"
