// A gateway's name as the tools and the virtual sensor both read it: one
// parser, so that what the sensor prints the tools take, and the other way.
#include "protocol/gateway_endpoint.h"

#include <QTest>

class TestGatewayEndpoint : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void textParsesBack_data();
    void textParsesBack();
};

void TestGatewayEndpoint::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("named");  // one of the two schemes, well formed or not
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");

    const int tcp = int(GatewayEndpoint::Mode::ModbusTcp);
    const int rtu = int(GatewayEndpoint::Mode::RtuOverTcp);
    const auto good = [](const char* text, int mode, const char* host, int port) {
        QTest::newRow(text) << text << true << true << mode << host << port;
    };
    const auto bad = [](const char* text, bool named) {
        QTest::newRow(text) << text << named << false << 0 << QString() << 0;
    };
    good("tcp://192.168.1.50:502", tcp, "192.168.1.50", 502);
    good("rtu-over-tcp://gw.example:4001", rtu, "gw.example", 4001);
    good("tcp://127.0.0.1:0", tcp, "127.0.0.1", 0);
    good("TCP://localhost:502", tcp, "localhost", 502);
    good("Rtu-Over-Tcp://localhost:4001", rtu, "localhost", 4001);
    good("tcp://[::1]:0", tcp, "::1", 0);
    good("tcp://[fe80::1%eth0]:502", tcp, "fe80::1%eth0", 502);
    good("tcp://::1:502", tcp, "::1", 502);
    good("tcp://gw:502/", tcp, "gw", 502);
    good("tcp://gw:65535", tcp, "gw", 65535);

    bad("tcp://gw", true);
    bad("tcp://gw:", true);
    bad("tcp://:502", true);
    bad("tcp://[::1]", true);
    bad("tcp://::1", true);
    bad("tcp://[]:502", true);
    bad("tcp://[gw]:502", true);
    bad("tcp://gw:65536", true);
    bad("tcp://gw:-1", true);
    bad("tcp://gw:+502", true);
    bad("tcp://gw:502x", true);
    bad("tcp://user@gw:502", true);
    bad("tcp://gw:502/path", true);
    bad("tcp://gw:502?x=1", true);
    bad("tcp://g w:502", true);
    bad("udp://gw:502", false);
    bad("/dev/ttyUSB0", false);
    bad("COM4", false);
    bad("", false);
}

void TestGatewayEndpoint::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, named);
    QFETCH(bool, valid);
    const std::string bytes = text.toStdString();
    QCOMPARE(namesGatewayEndpoint(bytes), named);
    const std::optional<GatewayEndpoint> endpoint = parseGatewayEndpoint(bytes);
    QCOMPARE(endpoint.has_value(), valid);
    if (!valid)
        return;
    QTEST(int(endpoint->mode), "mode");
    QTEST(QString::fromStdString(endpoint->host), "host");
    QTEST(endpoint->port, "port");
}

void TestGatewayEndpoint::textParsesBack_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("text");
    QTest::newRow("IPv4") << int(GatewayEndpoint::Mode::ModbusTcp) << "127.0.0.1" << "tcp://127.0.0.1:5020";
    // The form the virtual sensor prints when it listens on IPv6.
    QTest::newRow("IPv6 in brackets") << int(GatewayEndpoint::Mode::RtuOverTcp) << "::1" << "rtu-over-tcp://[::1]:5020";
}

void TestGatewayEndpoint::textParsesBack()
{
    QFETCH(int, mode);
    QFETCH(QString, host);
    QFETCH(QString, text);
    const std::string written = gatewayEndpointText(GatewayEndpoint::Mode(mode), host.toStdString(), 5020);
    QCOMPARE(QString::fromStdString(written), text);
    const std::optional<GatewayEndpoint> read = parseGatewayEndpoint(written);
    QVERIFY(read);
    QCOMPARE(QString::fromStdString(read->host), host);
    QCOMPARE(read->port, 5020);
}

QTEST_APPLESS_MAIN(TestGatewayEndpoint)
#include "tst_gateway_endpoint.moc"
