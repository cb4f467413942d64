// The master over a fake line: what it makes of silence, noise, pieces,
// replies to other requests and refusals, try by try.
#include "cli/rtu_master.h"
#include "cli/sensor_session.h"
#include "support/fake_serial_line.h"
#include "support/reply_bytes.h"

#include <QTest>

namespace {

using Pieces = QList<QByteArray>;
using Answers = QList<Pieces>;

const RequestFrame kMeasurementRead = measurementReadFrame(1, kReadHoldingRegisters, 0, 6);
const QByteArray kMeasurements = blockReply({2129, 5828, 4129, 101, 241, 2792});
// A whole, good frame from the same device and function that answers a read of one register.
const QByteArray kOtherReply = blockReply({7});
const QByteArray kRefusal = withCrc(hexBytes("01 83 02"));

}  // namespace

Q_DECLARE_METATYPE(Transaction::Result)

class TestRtuMaster : public QObject {
    Q_OBJECT

private slots:
    void tries_data();
    void tries();
    void everyTryStartsOnAClearLine();
    void lineThatFails();
    void sessionWordsTheOutcome_data();
    void sessionWordsTheOutcome();
    void addressAnswers_data();
    void addressAnswers();
};

void TestRtuMaster::tries_data()
{
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<Transaction::Result>("result");
    QTest::addColumn<int>("tries");
    QTest::addColumn<QByteArray>("reply");

    using enum Transaction::Result;
    QTest::newRow("the reply") << Answers{{kMeasurements}} << Answer << 1 << kMeasurements;
    QTest::newRow("noise before the reply") << Answers{{hexBytes("FF 00 13") + kMeasurements}} << Answer << 1
                                            << kMeasurements;
    QTest::newRow("the reply in three pieces")
        << Answers{{kMeasurements.left(2), kMeasurements.mid(2, 9), kMeasurements.mid(11)}} << Answer << 1
        << kMeasurements;
    QTest::newRow("timeout, then the reply") << Answers{{}, {kMeasurements}} << Answer << 2 << kMeasurements;
    QTest::newRow("timeout on every try") << Answers{{}, {}, {}, {kMeasurements}} << NoReply << 3 << QByteArray();
    QTest::newRow("a reply to another request ends the try, then the reply")
        << Answers{{kOtherReply}, {kMeasurements}} << Answer << 2 << kMeasurements;
    QTest::newRow("replies to another request on every try")
        << Answers{{kOtherReply}, {kOtherReply}, {kOtherReply}} << Damaged << 3 << kOtherReply;
    QTest::newRow("a reply cut short, then the reply")
        << Answers{{kMeasurements.left(9)}, {kMeasurements}} << Answer << 2 << kMeasurements;
    QTest::newRow("bad CRC on every try") << Answers{{kMeasurements.chopped(1)}, {kMeasurements.chopped(1)},
                                                     {kMeasurements.chopped(1)}}
                                          << Damaged << 3 << kMeasurements.chopped(1);
    QTest::newRow("an exception is not tried again") << Answers{{hexBytes("00") + kRefusal}, {kMeasurements}}
                                                     << Exception << 1 << kRefusal;
}

void TestRtuMaster::tries()
{
    QFETCH(Answers, answers);
    QFETCH(Transaction::Result, result);
    QFETCH(int, tries);
    QFETCH(QByteArray, reply);

    FakeSerialLine line;
    line.answers = answers;
    RtuMaster master(line, {9600, 500, 2});
    QCOMPARE(master.open(QStringLiteral("/dev/ttyUSB0")), CommControl::OpenFailure::None);
    const Transaction transaction = master.transact(kMeasurementRead);
    QCOMPARE(transaction.result, result);
    QCOMPARE(transaction.tries, tries);
    QCOMPARE(transaction.reply, reply);
    QCOMPARE(line.written, QList<QByteArray>(tries, frameBytes(kMeasurementRead)));
    if (result == Transaction::Result::Exception)
        QCOMPARE(transaction.exceptionCode, 2);
}

// Bytes of an earlier try still on the way are never read as this try's reply.
void TestRtuMaster::everyTryStartsOnAClearLine()
{
    FakeSerialLine line;
    line.answers = {{}, {}, {}};
    RtuMaster master(line, {19200, 100, 2});
    QCOMPARE(master.open(QStringLiteral("COM4")), CommControl::OpenFailure::None);
    QCOMPARE(line.openedBaud, 19200);
    master.transact(kMeasurementRead);
    QCOMPARE(line.written.size(), 3);
    QCOMPARE(line.clears, 3);
}

void TestRtuMaster::lineThatFails()
{
    FakeSerialLine line;
    line.failsAfterWrite = true;
    RtuMaster master(line, {});
    master.open(QStringLiteral("COM4"));
    const Transaction transaction = master.transact(kMeasurementRead);
    QCOMPARE(transaction.result, Transaction::Result::PortFailed);
    QCOMPARE(transaction.portError, QStringLiteral("Input/output error"));
    QVERIFY(master.portFailed());
    QCOMPARE(line.written.size(), 1);
}

void TestRtuMaster::sessionWordsTheOutcome_data()
{
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<QString>("failure");

    QTest::newRow("exception 2") << Answers{{kRefusal}} << "the device refused it: exception 2 (illegal data address)";
    QTest::newRow("exception 6") << Answers{{withCrc(hexBytes("01 83 06"))}}
                                 << "the device refused it: exception 6 (server device busy)";
    QTest::newRow("exception 99") << Answers{{withCrc(hexBytes("01 83 63"))}}
                                  << "the device refused it: exception 99 (unknown exception)";
    QTest::newRow("silence") << Answers{} << "no reply within 500 ms (3 tries)";
}

void TestRtuMaster::sessionWordsTheOutcome()
{
    QFETCH(Answers, answers);
    QFETCH(QString, failure);

    FakeSerialLine line;
    line.answers = answers;
    RtuMaster master(line, {9600, 500, 2});
    master.open(QStringLiteral("COM4"));
    SensorSession session(master, 1);
    const Outcome<Reading> reading = session.readMeasurements();
    QVERIFY(!reading.value);
    QCOMPARE(reading.failure, failure);
}

// The answer to the address query in both forms a sensor may send, and damaged.
void TestRtuMaster::addressAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("address");  // -1: a failure
    QTest::newRow("FA 25 01 07") << withCrc(hexBytes("FA 25 01 07")) << 7;
    QTest::newRow("07 25 02 07: from its own address") << withCrc(hexBytes("07 25 02 07")) << 7;
    QTest::newRow("07 25 02 07 with a bad CRC") << hexBytes("07 25 02 07 00 00") << -1;
}

void TestRtuMaster::addressAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, address);

    FakeSerialLine line;
    line.answers = {{answer}, {answer}, {answer}};
    RtuMaster master(line, {9600, 500, 2});
    master.open(QStringLiteral("COM4"));
    SensorSession session(master, 1);
    const Outcome<int> asked = session.queryAddress();
    QCOMPARE(asked.value.value_or(-1), address);
    if (address < 0)
        QCOMPARE(asked.failure, QStringLiteral("only damaged replies (3 tries); the last try received 6 bytes: 07 25 02 07 00 00"));
}

QTEST_GUILESS_MAIN(TestRtuMaster)
#include "tst_rtu_master.moc"
