// tv4182e-cli through a serial-to-Ethernet gateway, in both of its modes,
// against the virtual sensor listening on loopback: the commands, a
// connection refused, and one lost during watch.
#include "cli_with_sensor.h"
#include "support/reply_bytes.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

const QStringList kValues{"--values", "2129,5828,4129,101,241,2792"};

// The virtual sensor behind a gateway of the scheme given, on a free port.
class GatewaySensor {
public:
    GatewaySensor(const QString& scheme, const QStringList& arguments = {})
        : m_sensor(QStringList{"--listen", scheme + QStringLiteral("://127.0.0.1:0")} + kValues + arguments)
    {
        m_started = m_sensor.start();
    }
    bool started() const { return m_started; }
    // "tcp://127.0.0.1:PORT", as the tool takes it.
    QString address() const { return m_sensor.served(); }
    quint16 port() const { return quint16(address().section(QLatin1Char(':'), -1).toUInt()); }

private:
    VirtualSensorProcess m_sensor;
    bool m_started = false;
};

// Stands between the tool and the gateway, passing bytes both ways; drops
// the tool's connection when told, as a gateway restarting would.
class DroppingProxy : public QObject {
public:
    explicit DroppingProxy(quint16 gatewayPort)
        : m_gatewayPort(gatewayPort)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] { takeConnection(); });
    }
    quint16 port() const { return m_server.serverPort(); }
    int connections() const { return m_connections; }

    void drop()
    {
        if (m_client)
            m_client->abort();
        if (m_gateway)
            m_gateway->abort();
    }

private:
    void takeConnection()
    {
        ++m_connections;
        m_client = m_server.nextPendingConnection();
        m_gateway = new QTcpSocket(m_client);
        QTcpSocket* client = m_client;
        QTcpSocket* gateway = m_gateway;
        connect(client, &QTcpSocket::readyRead, gateway, [client, gateway] { gateway->write(client->readAll()); });
        connect(gateway, &QTcpSocket::readyRead, client, [client, gateway] { client->write(gateway->readAll()); });
        connect(gateway, &QTcpSocket::disconnected, client, &QTcpSocket::abort);
        gateway->connectToHost(QHostAddress::LocalHost, m_gatewayPort);
    }

    QTcpServer m_server;
    quint16 m_gatewayPort;
    QPointer<QTcpSocket> m_client;
    QPointer<QTcpSocket> m_gateway;
    int m_connections = 0;
};

// A Modbus TCP gateway as real ones behave: it serves one request at a time,
// in turn. Units 3 and 9 answer after 5 ms; for any other the gateway answers
// exception 0x0B (the target did not respond) once its own 200 ms wait is over.
class QueueingGateway : public QObject {
public:
    QueueingGateway()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            m_client = m_server.nextPendingConnection();
            connect(m_client, &QTcpSocket::readyRead, this, [this] {
                m_pending += m_client->readAll();
                serveNext();
            });
        });
    }
    QString address() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    static constexpr int kHeaderLength = 6;  // transaction, protocol, length; the unit id counts in the length

    void serveNext()
    {
        if (m_busy || m_pending.size() < kHeaderLength)
            return;
        const int length = quint8(m_pending[4]) << 8 | quint8(m_pending[5]);
        if (m_pending.size() < kHeaderLength + length)
            return;
        const QByteArray request = m_pending.left(kHeaderLength + length);
        m_pending.remove(0, kHeaderLength + length);
        m_busy = true;
        const char unit = request[6];
        const auto function = quint8(request[7]);
        const bool present = unit == 3 || unit == 9;
        // The six measurements: 21.29 ℃, 58.28 %Rh, 41290 Lux, 101 kPa, 2.41 m/s, 279.2°.
        const QByteArray pdu = present ? QByteArray(1, char(function)) + hexBytes("0C 08 51 16 C4 10 21 00 65 00 F1 0A E8")
                                       : QByteArray(1, char(function | 0x80)) + hexBytes("0B");
        QTimer::singleShot(present ? 5 : 200, this, [this, request, unit, pdu] {
            QByteArray answer = request.left(4);
            answer.append(char((pdu.size() + 1) >> 8)).append(char((pdu.size() + 1) & 0xFF)).append(unit).append(pdu);
            if (m_client)
                m_client->write(answer);
            m_busy = false;
            serveNext();
        });
    }

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_pending;
    bool m_busy = false;
};

// A Modbus TCP gateway that answers each measurement read at unit 1 with
// what a row gives for its transaction id: odd answers first, then (unless
// told otherwise) the right one.
class OddGateway : public QObject {
public:
    using Answers = std::function<QByteArray(quint16 transactionId)>;

    explicit OddGateway(Answers answers)
        : m_answers(std::move(answers))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* client = m_server.nextPendingConnection();
            connect(client, &QTcpSocket::readyRead, client, [this, client] {
                m_request += client->readAll();
                // Each request is one 12-byte ADU; its first two bytes are its transaction id.
                while (m_request.size() >= 12) {
                    const quint16 transactionId = quint16(quint8(m_request[0]) << 8 | quint8(m_request[1]));
                    m_request.remove(0, 12);
                    client->write(m_answers(transactionId));
                }
            });
        });
    }
    QString address() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(m_server.serverPort()); }

    // The answer to a measurement read, under the header given.
    static QByteArray answer(quint16 transactionId, quint16 protocolId, quint8 unitId)
    {
        QByteArray adu;
        adu.append(char(transactionId >> 8)).append(char(transactionId & 0xFF));
        adu.append(char(protocolId >> 8)).append(char(protocolId & 0xFF));
        adu.append(QByteArray::fromHex("00 0F")).append(char(unitId));
        return adu + QByteArray::fromHex("03 0C 08 51 16 C4 10 21 00 65 00 F1 0A E8");
    }

private:
    QTcpServer m_server;
    QByteArray m_request;
    Answers m_answers;
};

}  // namespace

Q_DECLARE_METATYPE(OddGateway::Answers)

class TestCliOverGateway : public QObject {
    Q_OBJECT

private slots:
    void commands_data();
    void commands();
    void scanThroughAGateway_data();
    void scanThroughAGateway();
    void scanHearsAnAnswerAfterItsTimeout();
    void scanThroughAQueueingGateway();
    void lateReplyIsNoOtherSensors();
    void addressQueryAnsweredByTwo_data();
    void addressQueryAnsweredByTwo();
    void traceTellsDroppedAnswers_data();
    void traceTellsDroppedAnswers();
    void connectionRefused_data();
    void connectionRefused();
    void comNumberNamesAGateway();
    void connectionLostDuringWatch_data();
    void connectionLostDuringWatch();
};

void TestCliOverGateway::commands_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("printed");  // a pattern of the whole output

    for (const char* scheme : {"tcp", "rtu-over-tcp"}) {
        const auto row = [&](const char* name, const QStringList& arguments, const QString& printed) {
            QTest::addRow("%s: %s", scheme, name) << QString::fromLatin1(scheme) << arguments << printed;
        };
        row("read", {"--format", "csv", "read"},
            "time,address,temperature,humidity,illuminance,pressure,wind_speed,wind_direction\n" + kTime
                + ",5,21\\.29,58\\.28,41290,101,2\\.41,279\\.2\n");
        row("params", {"--format", "csv", "params"},
            "index,name,register,raw,value\n0,wind_speed\\.voltage,6,\\d+,[^\n]+\n(\\d+,[^\n]+\n){15}");
        row("set, read back", {"--format", "csv", "set", "temperature.offset", "-3"},
            "index,name,register,raw,value\n7,temperature\\.offset,13,65532,-3\n");
        // The query goes to address 250: a unit id like any other to the gateway.
        row("address query", {"--format", "csv", "address"}, "address\n5\n");
        row("another address", {"--address", "5", "--format", "csv", "get", "illuminance.scale"},
            "index,name,register,raw,value\n9,illuminance\\.scale,15,10000,1\\.0000\n");
    }
}

void TestCliOverGateway::commands()
{
    QFETCH(QString, scheme);
    QFETCH(QStringList, arguments);
    QFETCH(QString, printed);

    GatewaySensor sensor(scheme, {"--address", "5"});
    QVERIFY(sensor.started());
    QVERIFY2(sensor.address().startsWith(scheme + QStringLiteral("://127.0.0.1:")), qPrintable(sensor.address()));
    if (!arguments.contains(QStringLiteral("--address")))
        arguments = QStringList{"--address", "5"} + arguments;
    const CliRun run = runCli(QStringList{"--port", sensor.address()} + arguments);
    VERIFY_RUN(run, 0);
    QVERIFY2(whole(printed).match(QString::fromUtf8(run.out)).hasMatch(), run.out.constData());
    QCOMPARE(run.err, QByteArray());
}

void TestCliOverGateway::scanThroughAGateway_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("printed");

    for (const char* scheme : {"tcp", "rtu-over-tcp"}) {
        // Found with no baud: the gateway's is the only one there is.
        QTest::addRow("%s: scan", scheme)
            << QString::fromLatin1(scheme) << QStringList{"--format", "csv", "scan", "--from", "4", "--to", "6"} << 0
            << "time,address,temperature,humidity,illuminance,pressure,wind_speed,wind_direction\n" + kTime
                   + ",5,21\\.29,58\\.28,41290,101,2\\.41,279\\.2\n";
        QTest::addRow("%s: --bauds refused", scheme)
            << QString::fromLatin1(scheme) << QStringList{"scan", "--bauds", "9600,4800"} << 2 << QString();
    }
}

void TestCliOverGateway::scanThroughAGateway()
{
    QFETCH(QString, scheme);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, printed);

    GatewaySensor sensor(scheme, {"--address", "5"});
    QVERIFY(sensor.started());
    const CliRun run = runCli(QStringList{"--port", sensor.address()} + arguments);
    VERIFY_RUN(run, status);
    QVERIFY2(whole(printed).match(QString::fromUtf8(run.out)).hasMatch(), run.out.constData());
}

// Through a transparent gateway, a sensor's answer that comes after the
// scan's timeout lands in the next address's wait: it is that sensor found,
// never a damaged reply from the address asked.
void TestCliOverGateway::scanHearsAnAnswerAfterItsTimeout()
{
    GatewaySensor sensor(QStringLiteral("rtu-over-tcp"), {"--address", "3", "--delay", "80"});
    QVERIFY(sensor.started());
    const CliRun run =
        runCli({"--port", sensor.address(), "--timeout", "40", "--format", "csv", "scan", "--from", "1", "--to", "6"});
    VERIFY_RUN(run, 0);
    QVERIFY2(whole("time,address,temperature,humidity,illuminance,pressure,wind_speed,wind_direction\n" + kTime
                   + ",3,21\\.29,58\\.28,41290,101,2\\.41,279\\.2\n")
                 .match(QString::fromUtf8(run.out))
                 .hasMatch(),
             run.out.constData());
    QVERIFY2(whole(QStringLiteral("tv4182e-cli: scan on %1: address 3 answered after the timeout; try --timeout \\d+0\n")
                       .arg(QRegularExpression::escape(sensor.address())))
                 .match(QString::fromUtf8(run.err))
                 .hasMatch(),
             run.err.constData());
}

// A gateway that serves one request at a time answers an absent unit only
// after its own wait: the default timeout waits for its answer, and its
// "nobody there" is silence, not a line per address.
void TestCliOverGateway::scanThroughAQueueingGateway()
{
    QueueingGateway gateway;
    QProcess cli;
    startCli(cli, {"--port", gateway.address(), "--format", "csv", "scan", "--from", "1", "--to", "12"});
    QTRY_COMPARE_WITH_TIMEOUT(cli.state(), QProcess::NotRunning, 30000);
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    QVERIFY2(cli.exitStatus() == QProcess::NormalExit && cli.exitCode() == 0, qPrintable(err));
    const QString values = QStringLiteral(",21\\.29,58\\.28,41290,101,2\\.41,279\\.2\n");
    QVERIFY2(whole("time,address,temperature,humidity,illuminance,pressure,wind_speed,wind_direction\n" + kTime + ",3"
                   + values + kTime + ",9" + values)
                 .match(QString::fromUtf8(cli.readAllStandardOutput()))
                 .hasMatch(),
             qPrintable(err));
    QCOMPARE(err, QString());
}

// A sensor at 3 that answers after the scan has moved on to 4: the gateway
// must not hand its reply to the request for 4, nor the tool call it 4.
void TestCliOverGateway::lateReplyIsNoOtherSensors()
{
    GatewaySensor sensor(QStringLiteral("tcp"), {"--address", "3", "--delay", "80"});
    QVERIFY(sensor.started());
    const CliRun run = runCli({"--port", sensor.address(), "--format", "csv", "scan", "--from", "1", "--to", "6",
                               "--timeout", "50"});
    QVERIFY(run.finished);
    QList<QByteArray> rows = run.out.split('\n');
    rows.removeFirst();  // the header
    for (const QByteArray& row : rows)
        QVERIFY2(row.isEmpty() || row.split(',').value(1) == "3", run.out.constData());
}

void TestCliOverGateway::addressQueryAnsweredByTwo_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("said");
    // The garbled answer comes through as it is.
    QTest::newRow("RTU over TCP") << "rtu-over-tcp" << "only damaged replies (1 try)";
    // The gateway drops it, its CRC failing: silence, which two sensors can make too.
    QTest::newRow("Modbus TCP") << "tcp" << "no reply within 300 ms (1 try); the gateway passes no damaged reply on";
}

// Two sensors answer the address query at once, through either kind of
// gateway: the tool says that several may share the line, as on a serial one.
void TestCliOverGateway::addressQueryAnsweredByTwo()
{
    QFETCH(QString, scheme);
    QFETCH(QString, said);
    GatewaySensor sensor(scheme, {"--address", "3", "--sensor", "7"});
    QVERIFY(sensor.started());
    const CliRun run = runCli({"--port", sensor.address(), "--retries", "0", "--timeout", "300", "address"});
    VERIFY_RUN(run, 1);
    QVERIFY2(run.err.contains(said.toUtf8()), run.err.constData());
    QVERIFY2(run.err.endsWith("several sensors may share the line and answer it at once: find each with scan "
                              "(see --help)\n"),
             run.err.constData());
}

void TestCliOverGateway::traceTellsDroppedAnswers_data()
{
    QTest::addColumn<OddGateway::Answers>("answers");
    QTest::addColumn<QString>("dropped");  // the trace's words for the odd answer
    QTest::addColumn<int>("status");

    const auto thenRight = [](std::function<QByteArray(quint16)> odd) {
        return OddGateway::Answers([odd](quint16 id) { return odd(id) + OddGateway::answer(id, 0, 1); });
    };
    QTest::newRow("unit 0") << thenRight([](quint16 id) { return OddGateway::answer(id, 0, 0); })
                            << "dropped: unit 0, not the unit asked, 1" << 0;
    QTest::newRow("unit 255") << thenRight([](quint16 id) { return OddGateway::answer(id, 0, 255); })
                              << "dropped: unit 255, not the unit asked, 1" << 0;
    QTest::newRow("an earlier transaction")
        << thenRight([](quint16 id) { return OddGateway::answer(quint16(id + 100), 0, 1); })
        << "dropped: transaction 101, not the request in hand's 1" << 0;
    QTest::newRow("another protocol") << thenRight([](quint16 id) { return OddGateway::answer(id, 1, 1); })
                                      << "dropped: protocol 1, not Modbus's 0" << 0;
    // After a length no ADU has, nothing that follows can be read.
    QTest::newRow("an impossible length")
        << OddGateway::Answers([](quint16) { return QByteArray::fromHex("00 01 00 00 00 00 01"); })
        << "dropped: a length of 0, which no ADU has; the stream cannot be followed, so all that had come is dropped"
        << 1;
}

// Every ADU received is traced, the ones the line drops too, with why.
void TestCliOverGateway::traceTellsDroppedAnswers()
{
    QFETCH(OddGateway::Answers, answers);
    QFETCH(QString, dropped);
    QFETCH(int, status);

    OddGateway gateway(answers);
    QProcess cli;
    startCli(cli, {"--port", gateway.address(), "--trace", "--retries", "0", "--timeout", "300", "read"});
    // The gateway answers from this event loop while the tool runs.
    QTRY_COMPARE_WITH_TIMEOUT(cli.state(), QProcess::NotRunning, 20000);
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    QVERIFY2(cli.exitCode() == status, qPrintable(err));
    // The request as it crossed the wire, in its MBAP header and without a CRC.
    QVERIFY2(err.contains(QLatin1String("-> 12 bytes: 00 01 00 00 00 06 01 03 00 00 00 06 (measurement read at 1)")),
             qPrintable(err));
    QVERIFY2(whole(QStringLiteral(".*tv4182e-cli: trace %1 <- \\d+ bytes: [0-9A-F ]+ \\(%2\\)\n.*")
                       .arg(kTime, QRegularExpression::escape(dropped)))
                 .match(err)
                 .hasMatch(),
             qPrintable(err));
    if (status == 0)
        QVERIFY2(err.contains(QLatin1String("<- 21 bytes: 00 01 00 00 00 0F 01 03 0C 08 51 16 C4 10 21 00 65 00 F1 0A E8 "
                                            "(reply, ")),
                 qPrintable(err));
}

void TestCliOverGateway::connectionRefused_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::newRow("Modbus TCP") << "tcp";
    QTest::newRow("RTU over TCP") << "rtu-over-tcp";
}

void TestCliOverGateway::connectionRefused()
{
    QFETCH(QString, scheme);
    // A port that was free a moment ago and that nothing listens at now.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const QString address = QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(server.serverPort());
    server.close();

    const CliRun run = runCli({"--port", address, "read"});
    VERIFY_RUN(run, 3);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(QString::fromUtf8(run.err),
             QStringLiteral("tv4182e-cli: cannot open %1: connection refused: nothing listens at that port\n").arg(address));
}

// --port COM5 resolves as the window's COM5 does: a link in the ports
// folder whose target is a gateway's name leads to that gateway; one that
// only looks like one is a missing device, named.
void TestCliOverGateway::comNumberNamesAGateway()
{
    GatewaySensor sensor(QStringLiteral("rtu-over-tcp"), {"--address", "5"});
    QVERIFY(sensor.started());
    QTemporaryDir ports;
    QVERIFY(QFile::link(sensor.address(), ports.filePath(QStringLiteral("COM5"))));
    QVERIFY(QFile::link(QStringLiteral("tcp://127.0.0.1"), ports.filePath(QStringLiteral("COM6"))));
    qputenv("TV4182E_PORT_DIR", ports.path().toLocal8Bit());

    const CliRun read = runCli({"--port", "COM5", "--address", "5", "--format", "csv", "read"});
    const CliRun malformed = runCli({"--port", "COM6", "read"});
    qunsetenv("TV4182E_PORT_DIR");
    VERIFY_RUN(read, 0);
    QVERIFY2(read.out.contains(",5,21.29,58.28,41290,101,2.41,279.2\n"), read.out.constData());
    VERIFY_RUN(malformed, 3);
    QCOMPARE(QString::fromUtf8(malformed.err),
             QStringLiteral("tv4182e-cli: cannot open COM6 (tcp://127.0.0.1): no such device (not a gateway's address)\n"));
}

void TestCliOverGateway::connectionLostDuringWatch_data()
{
    connectionRefused_data();
}

void TestCliOverGateway::connectionLostDuringWatch()
{
    QFETCH(QString, scheme);
    GatewaySensor sensor(scheme);
    QVERIFY(sensor.started());
    DroppingProxy proxy(sensor.port());

    QProcess cli;
    startCli(cli, {"--port", QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(proxy.port()), "--format", "csv",
                   "watch", "--period", "1000", "--count", "3"});
    // The header and the first reading; then the connection goes.
    QByteArray out;
    QTRY_VERIFY_WITH_TIMEOUT((out += cli.readAllStandardOutput()).count('\n') >= 2, 10000);
    proxy.drop();
    // The proxy's events go on while the tool runs.
    QTRY_COMPARE_WITH_TIMEOUT(cli.state(), QProcess::NotRunning, 20000);

    out += cli.readAllStandardOutput();
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    QVERIFY2(cli.exitCode() == 0, qPrintable(err));
    // The connection, found closed at the reading after the drop, is made
    // again at once and the reading asked again: no reading is lost, and
    // the tool says so once.
    QVERIFY2(out.count('\n') == 4, qPrintable(out + err));
    QCOMPARE(err.count(QLatin1Char('\n')), 1);
    QVERIFY2(err.contains(QLatin1String(" closed the connection before a request (")), qPrintable(err));
    QVERIFY2(err.endsWith(QLatin1String("; connecting again at once and asking again, whenever it does\n")), qPrintable(err));
    QCOMPARE(proxy.connections(), 2);
}

QTEST_GUILESS_MAIN(TestCliOverGateway)
#include "tst_cli_over_gateway.moc"
