// The window's port facility on the serial-line seam, over a fake line: the
// frame settings a pseudo-terminal cannot show, receive events from the
// line's notices, and a late failure of an earlier opening.
#include "link/qt_comm_control.h"
#include "support/fake_serial_line.h"

#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(LineSettings::Parity)

namespace {

struct OnFakeLine {
    FakeSerialLine* line = new FakeSerialLine;
    QtCommControl port{[](int number) { return QStringLiteral("/dev/fake%1").arg(number); }, nullptr,
                       std::unique_ptr<SerialLine>(line)};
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

QTEST_GUILESS_MAIN(TestCommControlOnLine)
#include "tst_comm_control_on_line.moc"
