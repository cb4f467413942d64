// The master over a fake line: what it makes of silence, noise, pieces,
// replies to other requests and refusals, try by try.
#include "link/rtu_master.h"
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

QTEST_GUILESS_MAIN(TestRtuMaster)
#include "tst_rtu_master.moc"
