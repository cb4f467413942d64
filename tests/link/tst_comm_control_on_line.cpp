// The window's port facility on the serial-line seam, over a fake line: the
// frame settings a pseudo-terminal cannot show, receive events from the
// line's notices, a late failure of an earlier opening, and the line chosen
// at each open when a port names a gateway, with the gateway connection's
// outcomes.
#include "link/qt_comm_control.h"
#include "support/fake_bus_line.h"

#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(LineSettings::Parity)

namespace {

struct OnFakeLine {
    FakeBusLine* line = new FakeBusLine;
    QtCommControl port{[](int number) { return QStringLiteral("/dev/fake%1").arg(number); }, nullptr,
                       std::unique_ptr<BusLine>(line)};
};

// Port 1 leads where `target` says: a serial device or a gateway's name. The
// gateway lines are fake too, made on demand and counted.
struct OnGateway {
    QString target = QStringLiteral("tcp://gateway.test:502");
    FakeBusLine* serial = new FakeBusLine;
    FakeBusLine* gateway = nullptr;  // the last made
    int made = 0;
    bool linesMissing = false;
    QtCommControl port{[this](int) { return target; }, nullptr, std::unique_ptr<BusLine>(serial),
                       [this](GatewayAddress::Mode) -> std::unique_ptr<BusLine> {
                           if (linesMissing)
                               return nullptr;
                           ++made;
                           gateway = new FakeBusLine;
                           gateway->baudOfItsOwn = false;
                           return std::unique_ptr<BusLine>(gateway);
                       }};

    // Opened, and its connection made.
    void connect()
    {
        port.setPortOpen(true);
        gateway->notices.connectEnded(OpenFailure::None);
        QCoreApplication::processEvents();
    }
};

}  // namespace

class TestCommControlOnLine : public QObject {
    Q_OBJECT

private slots:
    void frameSettings_data();
    void frameSettings();
    void receiveEventsFromTheLinesNotices();
    void lateFailureOfAnEarlierOpening_data();
    void lateFailureOfAnEarlierOpening();
    void lineChosenAtEachOpen();
    void gatewayOpenFails_data();
    void gatewayOpenFails();
    void lostConnectionIsALineFailure();
};

void TestCommControlOnLine::frameSettings_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("whileOpen");
    QTest::addColumn<int>("baud");
    QTest::addColumn<LineSettings::Parity>("parity");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("stopBits");

    using enum LineSettings::Parity;
    QTest::newRow("9600,N,8,1") << "9600,N,8,1" << false << 9600 << None << 8 << 1;
    QTest::newRow("4800,E,7,2") << "4800,E,7,2" << false << 4800 << Even << 7 << 2;
    QTest::newRow("19200,o,5,1 while open") << "19200,o,5,1" << true << 19200 << Odd << 5 << 1;
}

void TestCommControlOnLine::frameSettings()
{
    QFETCH(QString, settings);
    QFETCH(bool, whileOpen);
    OnFakeLine f;
    if (whileOpen)
        f.port.setPortOpen(true);
    QVERIFY(f.port.setSettings(settings));
    f.port.setPortOpen(true);
    QVERIFY(f.port.PortOpen());
    QCOMPARE(f.line->openedPath, QStringLiteral("/dev/fake1"));

    QTEST(int(f.line->settings.baudRate), "baud");
    QTEST(f.line->settings.parity, "parity");
    QTEST(f.line->settings.dataBits, "dataBits");
    QTEST(f.line->settings.stopBits, "stopBits");
}

void TestCommControlOnLine::receiveEventsFromTheLinesNotices()
{
    OnFakeLine f;
    f.port.setPortOpen(true);
    f.port.setRThreshold(3);
    QSignalSpy events(&f.port, &CommControl::OnComm);

    f.line->deliver(QByteArray::fromHex("0103"));
    QCOMPARE(events.count(), 0);
    f.line->deliver(QByteArray::fromHex("0C"));
    QCOMPARE(events.count(), 1);
    QCOMPARE(f.port.CommEvent(), CommControl::kEventReceive);
    // Looked at, not taken: the buffer keeps them until it is emptied.
    QCOMPARE(f.port.Input(), QByteArray::fromHex("01030C"));
    QCOMPARE(f.port.InBufferCount(), 3);
    f.port.setInputLen(2);
    QCOMPARE(f.port.Input(), QByteArray::fromHex("0103"));
    f.port.setInBufferCount(0);
    QCOMPARE(f.port.InBufferCount(), 0);
}

void TestCommControlOnLine::lateFailureOfAnEarlierOpening_data()
{
    QTest::addColumn<bool>("reopenedFirst");
    QTest::addColumn<bool>("deviceGone");
    QTest::addColumn<int>("events");
    QTest::addColumn<bool>("openAfter");

    QTest::newRow("device gone: one event, the port closes") << false << true << 1 << false;
    QTest::newRow("another failure: one event, the port stays open") << false << false << 1 << true;
    QTest::newRow("reopened before the event: nothing") << true << true << 0 << true;
}

void TestCommControlOnLine::lateFailureOfAnEarlierOpening()
{
    QFETCH(bool, reopenedFirst);
    QFETCH(bool, deviceGone);
    OnFakeLine f;
    f.port.setPortOpen(true);
    QSignalSpy events(&f.port, &CommControl::OnComm);

    f.line->notices.failed(deviceGone);
    // The event waits for the event loop: no handler of the window is interrupted.
    QCOMPARE(events.count(), 0);
    if (reopenedFirst) {
        f.port.setPortOpen(false);
        f.port.setPortOpen(true);
    }
    QCoreApplication::processEvents();

    QTEST(int(events.count()), "events");
    if (!events.isEmpty())
        QCOMPARE(f.port.CommEvent(), CommControl::kEventPortError);
    QTEST(f.port.PortOpen(), "openAfter");
}

void TestCommControlOnLine::lineChosenAtEachOpen()
{
    OnGateway f;
    QSignalSpy ended(&f.port, &CommControl::OpenEnded);

    // Open at once, connected in the background; what is written meanwhile
    // goes to the gateway's line, which keeps it for the connection.
    f.port.setPortOpen(true);
    QCOMPARE(f.made, 1);
    QCOMPARE(f.gateway->openedPath, f.target);
    QVERIFY(f.port.PortOpen());
    QVERIFY(f.port.PortConnecting());
    QVERIFY(!f.port.LineHasBaudRate());
    f.port.setOutput(QByteArray::fromHex("0103"));
    QCOMPARE(f.gateway->written, QList<QByteArray>{QByteArray::fromHex("0103")});
    f.gateway->notices.connectEnded(OpenFailure::None);
    QVERIFY(!f.port.PortConnecting());
    // Told from the event loop, as the port's other events are.
    QCOMPARE(ended.count(), 0);
    QTRY_COMPARE(ended.count(), 1);
    QVERIFY(f.port.PortOpen());

    // The next open of a serial device takes the serial line again.
    f.port.setPortOpen(false);
    f.target = QStringLiteral("/dev/fake1");
    f.port.setPortOpen(true);
    QCOMPARE(f.serial->openedPath, f.target);
    QVERIFY(f.port.PortOpen());
    QVERIFY(!f.port.PortConnecting());
    QVERIFY(f.port.LineHasBaudRate());

    // A gateway of the same mode again: the line made before serves.
    f.port.setPortOpen(false);
    f.target = QStringLiteral("tcp://other.test:502");
    f.port.setPortOpen(true);
    QCOMPARE(f.made, 1);
    QCOMPARE(f.gateway->openedPath, f.target);
}

void TestCommControlOnLine::gatewayOpenFails_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("linesMissing");
    QTest::addColumn<bool>("refused");  // the line opens, and its connection is refused
    QTest::addColumn<OpenFailure>("failure");
    QTest::addColumn<GatewayProblem::Reason>("problem");
    QTest::addColumn<int>("linesMade");

    using enum GatewayProblem::Reason;
    QTest::newRow("connection refused") << "tcp://gateway.test:502" << false << true
                                        << OpenFailure::ConnectionRefused << None << 1;
    // Like a missing device; the gateway lines are never loaded for it.
    QTest::newRow("malformed name, no port") << "tcp://gateway.test" << false << false << OpenFailure::NoSuchDevice
                                             << NotAGatewayAddress << 0;
    QTest::newRow("no gateway lines") << "rtu-over-tcp://gateway.test:4001" << true << false << OpenFailure::Other
                                      << NoGatewaySupport << 0;
}

void TestCommControlOnLine::gatewayOpenFails()
{
    QFETCH(bool, refused);
    QFETCH(GatewayProblem::Reason, problem);
    OnGateway f;
    QFETCH(QString, target);
    f.target = target;
    QFETCH(bool, linesMissing);
    f.linesMissing = linesMissing;
    QSignalSpy ended(&f.port, &CommControl::OpenEnded);
    QSignalSpy events(&f.port, &CommControl::OnComm);

    f.port.setPortOpen(true);
    if (refused) {
        f.gateway->notices.connectEnded(OpenFailure::ConnectionRefused);
        QTRY_COMPARE(ended.count(), 1);
    }
    QVERIFY(!f.port.PortOpen());
    QVERIFY(!f.port.PortConnecting());
    QTEST(f.port.lastOpenFailure(), "failure");
    QTEST(f.made, "linesMade");
    QVERIFY(f.port.lastGatewayProblem());
    QCOMPARE(f.port.lastGatewayProblem()->reason, problem);
    if (problem == GatewayProblem::Reason::NotAGatewayAddress)
        QCOMPARE(f.port.lastGatewayProblem()->name, target);
    QCoreApplication::processEvents();
    QCOMPARE(events.count(), 0);
}

void TestCommControlOnLine::lostConnectionIsALineFailure()
{
    OnGateway f;
    f.connect();
    QSignalSpy events(&f.port, &CommControl::OnComm);
    QSignalSpy ended(&f.port, &CommControl::OpenEnded);

    // Lost, then refused when the next write connects again: each a failure
    // of the line, counted; the port stays open for the write after.
    f.gateway->notices.failed(false);
    QTRY_COMPARE(events.count(), 1);
    f.port.setOutput(QByteArray::fromHex("0103"));
    f.gateway->notices.connectEnded(OpenFailure::ConnectionRefused);
    QTRY_COMPARE(events.count(), 2);
    QCOMPARE(f.port.CommEvent(), CommControl::kEventPortError);
    QVERIFY(f.port.PortOpen());
    QVERIFY(!f.port.PortConnecting());
    QCOMPARE(ended.count(), 0);
}

QTEST_GUILESS_MAIN(TestCommControlOnLine)
#include "tst_comm_control_on_line.moc"
