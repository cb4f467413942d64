// The window through a serial-to-Ethernet gateway: a COM number whose link
// names the virtual sensor's gateway front end, in both modes. The real
// window and port facility, its gateway lines loaded from the plugin as the
// program loads them (a test with a short connect limit makes its own).
#include "app/frm_main.h"
#include "link/gateway_lines.h"
#include "link/modbus_tcp_line.h"
#include "link/qt_comm_control.h"
#include "link/tcp_line.h"
#include "support/dead_address.h"
#include "support/field_watch.h"
#include "support/gateway_sensor.h"
#include "support/recording_message_boxes.h"
#include "support/settings_fixture.h"
#include "support/ui_actions.h"
#include "ui/lamps.h"
#include "ui/traffic_log_model.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

constexpr int kReplyWaitMs = 5000;
const QStringList kSensorValues{"--values", "2534,4512,100,101,250,3599"};
const QStringList kHeldTexts{"25.34", "45.12", "1000", "101", "2.50", "359.9"};
const QString kPortNotOpen = QStringLiteral("打开串口出错，请确定串口是否已被占用");

// COM5 of a ports folder of the test's own, comm.set naming it, and the
// window started from it over the port facility given.
struct GatewayWindow {
    explicit GatewayWindow(const QString& gatewayName,
                           std::unique_ptr<CommControl> facility = std::make_unique<QtCommControl>())
        : port(std::move(facility))
    {
        qputenv("TV4182E_PORT_DIR", ports.path().toLocal8Bit());
        linked = QFile::link(gatewayName, ports.filePath(QStringLiteral("COM5")));
        window = std::make_unique<frmMain>(*port, boxes, writeCommSet(folder, "5,9600\r\n"));
    }
    ~GatewayWindow() { qunsetenv("TV4182E_PORT_DIR"); }

    const MainWindowControls& c() const { return window->controls(); }
    // The bytes of every entry of the traffic log, as it shows them.
    QStringList loggedBytes() const
    {
        TrafficLogModel log(window->watchFeed().record());
        QStringList rows;
        for (int row = 0; row < log.rowCount(); ++row)
            rows << log.data(log.index(row, TrafficLogModel::Bytes)).toString();
        return rows;
    }
    QStringList loggedMeanings() const
    {
        TrafficLogModel log(window->watchFeed().record());
        QStringList rows;
        for (int row = 0; row < log.rowCount(); ++row)
            rows << log.data(log.index(row, TrafficLogModel::Meaning)).toString();
        return rows;
    }

    QTemporaryDir ports;
    QTemporaryDir folder;
    bool linked = false;
    std::unique_ptr<CommControl> port;
    RecordingMessageBoxes boxes;
    std::unique_ptr<frmMain> window;
};

// The facility with gateway lines of a short connect limit, for a gateway
// that never answers.
std::unique_ptr<CommControl> facilityWithConnectLimit(std::chrono::milliseconds limit)
{
    return std::make_unique<QtCommControl>(QtCommControl::portDevicePathLocator(), nullptr, nullptr,
                                           [limit](GatewayAddress::Mode mode) -> std::unique_ptr<BusLine> {
                                               GatewayLineOptions options;
                                               options.connectLimit = limit;
                                               if (mode == GatewayAddress::Mode::ModbusTcp)
                                                   return std::make_unique<ModbusTcpLine>(-1, options);
                                               return std::make_unique<TcpLine>(-1, options);
                                           });
}

// The measurement read's answer: unit 1, then the PDU, as a Modbus TCP
// gateway passes it on.
const QString kAnswerPdu = QStringLiteral("01 03 0C 09 E6 11 A0 00 64 00 65 00 FA 0E 0F");

// A Modbus TCP gateway that answers a request only once the next has come,
// and then both in turn: the first answer is late.
class LateGateway : public QObject {
public:
    LateGateway()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* client = m_server.nextPendingConnection();
            connect(client, &QTcpSocket::readyRead, this, [this, client] { answer(client); });
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    void answer(QTcpSocket* client)
    {
        m_received += client->readAll();
        constexpr int kRequestLength = 12;  // the read's ADU
        while (m_received.size() >= kRequestLength) {
            m_transactions << m_received.left(2);
            m_received.remove(0, kRequestLength);
        }
        if (m_transactions.size() < 2)
            return;
        for (const QByteArray& transaction : std::as_const(m_transactions))
            client->write(transaction + QByteArray::fromHex("0000000F") + QByteArray::fromHex(kAnswerPdu.toLatin1()));
        m_transactions.clear();
    }

    QTcpServer m_server;
    QByteArray m_received;
    QList<QByteArray> m_transactions;
};

// A loopback port nobody listens on.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

}  // namespace

class WindowOverGatewayTest : public QObject {
    Q_OBJECT
private slots:
    void operationsThroughGateway_data();
    void operationsThroughGateway();
    void refusingGateway_data();
    void refusingGateway();
    void gatewayUpSinceItRefused();
    void gatewaySupportMissing();
    void silentGatewayNeverHoldsTheWindow();
    void gatewayRestartedDuringPolling_data();
    void gatewayRestartedDuringPolling();
    void lateAnswerShownDropped();
};

void WindowOverGatewayTest::operationsThroughGateway_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("sentQuery");  // the measurement read as it crosses the wire
    QTest::addColumn<int>("repliedBytes");   // its answer on the wire
    QTest::newRow("Modbus TCP") << "tcp" << "00 02 00 00 00 06 09 03 00 00 00 06" << 21;
    QTest::newRow("RTU over TCP") << "rtu-over-tcp" << "09 03 00 00 00 06 C4 80" << 17;
}

void WindowOverGatewayTest::operationsThroughGateway()
{
    QFETCH(QString, scheme);
    QFETCH(QString, sentQuery);
    QFETCH(int, repliedBytes);
    GatewaySensor sensor(scheme, kSensorValues + QStringList{"--address", "9"});
    QVERIFY(sensor.start());
    GatewayWindow bench(sensor.address());
    QVERIFY(bench.linked);

    // Start-up opened the saved port without waiting for the gateway.
    QVERIFY(bench.port->PortOpen());
    QVERIFY(bench.port->PortConnecting());
    QVERIFY(bench.window->portReady());
    QTRY_VERIFY_WITH_TIMEOUT(!bench.port->PortConnecting(), kReplyWaitMs);
    QVERIFY(bench.port->PortOpen());
    QVERIFY(!bench.c().Combo2->toolTip().isEmpty());

    // 读地址: the sensor's own address, which the next requests go to.
    click(bench.c().cmdReadAdd);
    QTRY_COMPARE_WITH_TIMEOUT(bench.c().txtStationID->text(), QStringLiteral("9"), kReplyWaitMs);

    click(bench.c().comDoOnce);
    QTRY_COMPARE_WITH_TIMEOUT(bench.c().txtValue[0]->text(), kHeldTexts[0], kReplyWaitMs);
    for (int k = 0; k < 6; ++k)
        QCOMPARE(bench.c().txtValue[k]->text(), kHeldTexts[k]);
    // The receive box shows the RTU frame either way; the log, what crossed
    // the wire (the address query went first).
    QVERIFY(bench.c().txtState->toPlainText().startsWith(QStringLiteral(" 09 03 0C 09 E6 11 A0")));
    const QStringList logged = bench.loggedBytes();
    QCOMPARE(logged.at(logged.size() - 2), sentQuery);
    QCOMPARE(logged.last().split(QLatin1Char(' ')).size(), repliedBytes);
    // The log keeps each reply in no more room than its own.
    const TrafficRecord& record = bench.window->watchFeed().record();
    QVERIFY(record.at(record.nextSequence() - 1).received.capacity() < 1024);

    for (QLineEdit* field : bench.c().txtsetValue)
        field->setText(QStringLiteral("?"));
    click(bench.c().cmdReadRef);
    QTRY_COMPARE_WITH_TIMEOUT(bench.c().txtsetValue[15]->text(), QStringLiteral("3600"), kReplyWaitMs);
    const QMap<QString, QString> defaults = heldBySensor(kHeldTexts);
    for (const QLineEdit* field : bench.c().txtsetValue)
        QCOMPARE(field->text(), defaults.value(field->objectName()));
    // 设置 and 读出 of one parameter, then 修改 of the address, which the
    // next request follows.
    bench.c().txtsetValue[7]->setText(QStringLiteral("-1"));
    click(bench.c().cmdSet[7]);
    QTRY_VERIFY_WITH_TIMEOUT(bench.c().txtState->toPlainText().startsWith(QStringLiteral(" 09 06 0A 0D")), kReplyWaitMs);
    bench.c().txtsetValue[7]->setText(QStringLiteral("?"));
    click(bench.c().cmdREADS[7]);
    QTRY_COMPARE_WITH_TIMEOUT(bench.c().txtsetValue[7]->text(), QStringLiteral("-1"), kReplyWaitMs);
    bench.c().txtSetID[1]->setText(QStringLiteral("12"));
    click(bench.c().cmdChangeID);
    QTRY_COMPARE_WITH_TIMEOUT(bench.c().txtStationID->text(), QStringLiteral("12"), kReplyWaitMs);
    bench.c().txtValue[0]->setText(QStringLiteral("?"));
    click(bench.c().comDoOnce);
    QTRY_COMPARE_WITH_TIMEOUT(bench.c().txtValue[0]->text(), kHeldTexts[0], kReplyWaitMs);

    // Every answer read was taken: none is logged dropped.
    QCOMPARE(bench.loggedMeanings().filter(QStringLiteral("丢弃")), QStringList{});
    QVERIFY(bench.boxes.shown.isEmpty());

    // Saving reopens the port; its message waits for the connection.
    click(bench.c().cmdCom);
    QVERIFY(bench.port->PortConnecting());
    QVERIFY(bench.boxes.shown.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(bench.boxes.texts(), QStringList{QStringLiteral("串口设置保存成功")}, kReplyWaitMs);
}

void WindowOverGatewayTest::refusingGateway_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::newRow("Modbus TCP") << "tcp";
    QTest::newRow("RTU over TCP") << "rtu-over-tcp";
}

void WindowOverGatewayTest::refusingGateway()
{
    QFETCH(QString, scheme);
    const QString gateway = QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(closedPort());
    GatewayWindow bench(gateway);
    QVERIFY(bench.linked);
    bench.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(bench.window.get()));

    // Nothing at start-up; the next request tries the gateway once more,
    // and, refused again, says why, naming the gateway (not the serial
    // port's "in use").
    QTRY_VERIFY_WITH_TIMEOUT(!bench.port->PortOpen(), kReplyWaitMs);
    QVERIFY(bench.boxes.shown.isEmpty());
    click(bench.c().comDoOnce);
    QTRY_COMPARE_WITH_TIMEOUT(bench.boxes.texts(),
                              QStringList{QStringLiteral("串口 COM5 无法打开：网关 %1 拒绝连接").arg(gateway)}, kReplyWaitMs);
    QCOMPARE(frontLamp(bench.c()), bench.c().imgNotConnected);

    // Saving tries again and says why, naming the gateway, in one box.
    click(bench.c().cmdCom);
    QTRY_COMPARE_WITH_TIMEOUT(bench.boxes.shown.size(), 2, kReplyWaitMs);
    QCOMPARE(bench.boxes.shown.last().text,
             QStringLiteral("串口设置已保存。\n串口 COM5 无法打开：网关 %1 拒绝连接").arg(gateway));
}

// A gateway that refused at start-up and has come up since: the next
// request goes through, with no box.
void WindowOverGatewayTest::gatewayUpSinceItRefused()
{
    const quint16 port = closedPort();
    GatewayWindow bench(QStringLiteral("tcp://127.0.0.1:%1").arg(port));
    QVERIFY(bench.linked);
    QTRY_VERIFY_WITH_TIMEOUT(!bench.port->PortOpen(), kReplyWaitMs);
    GatewaySensor sensor(QStringLiteral("tcp"), kSensorValues, port);
    QVERIFY(sensor.start());

    click(bench.c().comDoOnce);
    QTRY_COMPARE_WITH_TIMEOUT(bench.c().txtValue[0]->text(), kHeldTexts[0], kReplyWaitMs);
    QVERIFY(bench.boxes.shown.isEmpty());
}

// A copied program without its gateway lines: the box says gateway support
// is not installed, and where it was looked for.
void WindowOverGatewayTest::gatewaySupportMissing()
{
    const QString gateway = QStringLiteral("tcp://127.0.0.1:%1").arg(closedPort());
    GatewayWindow bench(gateway, std::make_unique<QtCommControl>(QtCommControl::portDevicePathLocator(), nullptr, nullptr,
                                                                 [](GatewayAddress::Mode) { return std::unique_ptr<BusLine>(); }));
    QVERIFY(bench.linked);
    QVERIFY(!bench.port->PortOpen());
    click(bench.c().comDoOnce);
    QCOMPARE(bench.boxes.texts(), QStringList{QStringLiteral("串口 COM5 无法打开：未安装网关支持模块（在 %1 未找到），无法连接网关 %2")
                                                  .arg(gatewayLinePluginPath(), gateway)});
    QCOMPARE(frontLamp(bench.c()), bench.c().imgNotConnected);
}

void WindowOverGatewayTest::silentGatewayNeverHoldsTheWindow()
{
    DeadAddress dead("127.0.0.1", 0);
    QVERIFY(dead.port());
    const QString gateway = QStringLiteral("tcp://127.0.0.1:%1").arg(dead.port());
    GatewayWindow bench(gateway, facilityWithConnectLimit(500ms));
    QVERIFY(bench.linked);
    bench.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(bench.window.get()));
    QVERIFY(bench.port->PortConnecting());

    // The request waits for the connection; when none comes within the
    // limit, it says why, once, as a sender finding the port closed.
    click(bench.c().comDoOnce);
    QCOMPARE(frontLamp(bench.c()), bench.c().ImgYellow);
    QVERIFY(bench.boxes.shown.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(bench.boxes.texts(),
                              QStringList{QStringLiteral("串口 COM5 无法打开：网关 %1 在 500 毫秒内无应答").arg(gateway)},
                              kReplyWaitMs);
    QVERIFY(!bench.port->PortOpen());
    QVERIFY(!bench.window->portReady());
    QCOMPARE(frontLamp(bench.c()), bench.c().imgNotConnected);
}

void WindowOverGatewayTest::gatewayRestartedDuringPolling_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::newRow("Modbus TCP") << "tcp";
    QTest::newRow("RTU over TCP") << "rtu-over-tcp";
}

void WindowOverGatewayTest::gatewayRestartedDuringPolling()
{
    QFETCH(QString, scheme);
    auto sensor = std::make_unique<GatewaySensor>(scheme, kSensorValues);
    QVERIFY(sensor->start());
    const quint16 gatewayPort = sensor->port();
    GatewayWindow bench(sensor->address());
    QVERIFY(bench.linked);
    QList<int> events;
    connect(bench.port.get(), &CommControl::OnComm, bench.window.get(),
            [&] { events << bench.port->CommEvent(); });

    bench.c().txtTimerSet->setText(QStringLiteral("100"));
    click(bench.c().cmdOneM);
    QTRY_VERIFY_WITH_TIMEOUT(events.count(CommControl::kEventReceive) >= 3, kReplyWaitMs);

    // The gateway goes: the connection lost, and each poll's new connection
    // refused, are failures of the line, counted; the port stays open.
    sensor.reset();
    QTRY_VERIFY_WITH_TIMEOUT(events.count(CommControl::kEventPortError) >= 3, kReplyWaitMs);
    QVERIFY(bench.port->PortOpen());
    QCOMPARE(bench.window->eventCount(), 1 + events.size());

    // Back on its port: polling goes on, values flow again.
    sensor = std::make_unique<GatewaySensor>(scheme, kSensorValues, gatewayPort);
    QVERIFY(sensor->start());
    bench.c().txtValue[0]->setText(QStringLiteral("?"));
    QTRY_COMPARE_WITH_TIMEOUT(bench.c().txtValue[0]->text(), kHeldTexts[0], kReplyWaitMs);
    click(bench.c().cmdStopOnce);
    QVERIFY(bench.boxes.shown.isEmpty());
}

// Over Modbus TCP, an answer that comes after the next request went out is
// dropped by the line, and the traffic log shows it dropped.
void WindowOverGatewayTest::lateAnswerShownDropped()
{
    LateGateway gateway;
    QVERIFY(gateway.port());
    GatewayWindow bench(QStringLiteral("tcp://127.0.0.1:%1").arg(gateway.port()));
    QTRY_VERIFY_WITH_TIMEOUT(bench.port->PortOpen() && !bench.port->PortConnecting(), kReplyWaitMs);

    click(bench.c().comDoOnce);
    click(bench.c().comDoOnce);
    QTRY_COMPARE_WITH_TIMEOUT(bench.c().txtValue[0]->text(), kHeldTexts[0], kReplyWaitMs);
    QCOMPARE(bench.loggedMeanings().mid(2, 1),
             QStringList{QStringLiteral("丢弃：迟到或不属于任何请求的应答（事务号 1，等待的是 2）")});
    QCOMPARE(bench.loggedBytes().at(2), QStringLiteral("00 01 00 00 00 0F ") + kAnswerPdu);
    QVERIFY(bench.boxes.shown.isEmpty());
}

QTEST_MAIN(WindowOverGatewayTest)
#include "tst_window_over_gateway.moc"
