// The device's operations run through the master over a fake line, as the
// command-line tool runs them: what it reads, and how it words each failure.
#include "cli/sensor_session.h"
#include "support/fake_serial_line.h"
#include "support/reply_bytes.h"

#include <QTest>

namespace {

using Pieces = QList<QByteArray>;
using Answers = QList<Pieces>;

// An exception reply from address 1: 0x83 is a function code with its high bit set, which Modbus
// uses to mark a refusal, and the byte before the CRC is the exception code, 2 here.
const QByteArray kRefusal = withCrc(hexBytes("01 83 02"));

}  // namespace

class TestSensorSession : public QObject {
    Q_OBJECT

private slots:
    void sessionWordsTheOutcome_data();
    void sessionWordsTheOutcome();
    void addressAnswers_data();
    void addressAnswers();
};

void TestSensorSession::sessionWordsTheOutcome_data()
{
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<QString>("failure");

    QTest::newRow("exception 2") << Answers{{kRefusal}} << "the device refused it: exception 2 (illegal data address)";
    QTest::newRow("exception 6") << Answers{{withCrc(hexBytes("01 83 06"))}}
                                 << "the device refused it: exception 6 (server device busy)";
    // 0x63 is code 99, which gets no name of its own and is worded as unknown.
    QTest::newRow("exception 99") << Answers{{withCrc(hexBytes("01 83 63"))}}
                                  << "the device refused it: exception 99 (unknown exception)";
    // No answers at all: the wording names the 500 ms the master is given below, and it counts 3
    // tries for a master whose last setting is 2.
    QTest::newRow("silence") << Answers{} << "no reply within 500 ms (3 tries)";
}

void TestSensorSession::sessionWordsTheOutcome()
{
    QFETCH(Answers, answers);
    QFETCH(QString, failure);

    FakeSerialLine line;
    line.answers = answers;
    RtuMaster master(line, {9600, 500, 2});
    master.open(QStringLiteral("COM4"));
    // Address 1 matches the first byte of every reply in the table.
    SensorSession session(master, 1);
    const Outcome<Reading> reading = session.readMeasurements();
    QVERIFY(!reading.value);
    QCOMPARE(reading.failure, failure);
}

// The answer to the address query in both forms a sensor may send, and damaged.
void TestSensorSession::addressAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("address");  // -1: a failure
    QTest::newRow("FA 25 01 07") << withCrc(hexBytes("FA 25 01 07")) << 7;
    QTest::newRow("07 25 02 07: from its own address") << withCrc(hexBytes("07 25 02 07")) << 7;
    QTest::newRow("07 25 02 07 with a bad CRC") << hexBytes("07 25 02 07 00 00") << -1;
}

void TestSensorSession::addressAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, address);

    FakeSerialLine line;
    // One copy per try: the bad-CRC row must be damaged on all three tries to give the failure
    // below, while the good rows need only one.
    line.answers = {{answer}, {answer}, {answer}};
    RtuMaster master(line, {9600, 500, 2});
    master.open(QStringLiteral("COM4"));
    SensorSession session(master, 1);
    const Outcome<int> asked = session.queryAddress();
    // value_or(-1) folds a failed query into the column's -1, so one comparison covers both
    // outcomes.
    QCOMPARE(asked.value.value_or(-1), address);
    if (address < 0)
        QCOMPARE(asked.failure, QStringLiteral("only damaged replies (3 tries); the last try received 6 bytes: 07 25 02 07 00 00"));
}

QTEST_GUILESS_MAIN(TestSensorSession)
#include "tst_sensor_session.moc"
