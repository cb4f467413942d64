// The master over a fake line: what it makes of silence, noise, pieces,
// replies to other requests, late replies and refusals, try by try; and a
// stop while it waits.
#include "link/rtu_master.h"
#include "bus/sensor_session.h"
#include "english/session_words.h"
#include "cli/traffic_trace.h"
#include "protocol/hex_text.h"
#include "support/fake_bus_line.h"
#include "support/reply_bytes.h"

#include <QElapsedTimer>
#include <QTest>

namespace {

using Pieces = QList<QByteArray>;
using Answers = QList<Pieces>;

const RequestFrame kMeasurementRead = measurementReadFrame(1, kReadHoldingRegisters, 0, 6);
const QByteArray kMeasurements = blockReply({2129, 5828, 4129, 101, 241, 2792});
// A whole, good frame from the same device and function that answers a read of one register.
const QByteArray kOtherReply = blockReply({7});
const QByteArray kRefusal = withCrc(hexBytes("01 83 02"));
// A pause: the wait ends at its deadline, so the bytes after it come late.
const QByteArray kPause;

// Reads of two one-register parameters, whose replies look alike but for the value.
const RequestFrame kTemperatureOffsetRead = parameterReadFrame(1, kReadHoldingRegisters, 7);
const RequestFrame kHumidityOffsetRead = parameterReadFrame(1, kReadHoldingRegisters, 8);
const QByteArray kTemperatureOffset5 = blockReply({5});
const QByteArray kHumidityOffset9 = blockReply({9});

QString hexOf(const QByteArray& bytes)
{
    return replyHexText(bytes).mid(1);
}

// An event as one short line a row can name: "sent HEX KIND", "received HEX VERDICT", "noise HEX".
QString eventText(const LineEvent& event)
{
    const QString hex = hexOf(event.bytes);
    switch (event.kind) {
    case LineEvent::Kind::Sent:
        return QStringLiteral("sent %1").arg(hex);
    case LineEvent::Kind::Noise:
        return QStringLiteral("noise %1").arg(hex);
    case LineEvent::Kind::Dropped:
        return QStringLiteral("dropped %1").arg(hex);
    case LineEvent::Kind::Received:
        break;
    }
    switch (event.scan.verdict) {
    case ReplyVerdict::Answer: return QStringLiteral("received %1 answer").arg(hex);
    case ReplyVerdict::Exception:
        return QStringLiteral("received %1 exception %2").arg(hex).arg(event.scan.exceptionCode);
    case ReplyVerdict::AnswersOther: return QStringLiteral("received %1 another's").arg(hex);
    case ReplyVerdict::OtherDevice: return QStringLiteral("received %1 from %2").arg(hex).arg(event.scan.otherAddress);
    case ReplyVerdict::CutShort: return QStringLiteral("received %1 cut short").arg(hex);
    case ReplyVerdict::Damaged: return QStringLiteral("received %1 damaged").arg(hex);
    case ReplyVerdict::Noise:
    case ReplyVerdict::NothingAsked: break;
    }
    return QStringLiteral("received %1 noise").arg(hex);
}

}  // namespace

Q_DECLARE_METATYPE(Transaction::Result)
Q_DECLARE_METATYPE(LineEvent)
Q_DECLARE_METATYPE(RequestFrame)

class TestRtuMaster : public QObject {
    Q_OBJECT

private slots:
    void tries_data();
    void tries();
    void everyTryStartsOnAClearLine();
    void lineThatFails();
    void lateReplyIsNoise_data();
    void lateReplyIsNoise();
    void lateReplyBetweenTwoRuns();
    void lineThatNeverFallsQuiet();
    void quietLimitIsKeptInFull();
    void scanningHearsLateAnswers_data();
    void scanningHearsLateAnswers();
    void anAnswerToAnEarlierAskIsNoLateOne();
    void scanningTakesAGatewaysNobodyAsSilence_data();
    void scanningTakesAGatewaysNobodyAsSilence();
    void stopWhileWaiting_data();
    void stopWhileWaiting();
    void sessionWordsTheOutcome_data();
    void sessionWordsTheOutcome();
    void addressAnswers_data();
    void addressAnswers();
    void observerSeesEveryFrame_data();
    void observerSeesEveryFrame();
    void observerSeesNoiseOfAQuietWait();
    void traceLines_data();
    void traceLines();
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
        << Answers{{kOtherReply}, {kOtherReply}, {kOtherReply}} << OtherReply << 3 << kOtherReply;
    QTest::newRow("a reply to another request, then silence: what the last try to hear anything heard")
        << Answers{{kOtherReply}, {}, {}} << OtherReply << 3 << kOtherReply;
    QTest::newRow("a reply to another request, then a damaged one")
        << Answers{{kOtherReply}, {kMeasurements.left(9)}, {}} << Damaged << 3 << kMeasurements.left(9);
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

    FakeBusLine line;
    line.answers = answers;
    RtuMaster master(line, {9600, 500, 2});
    QCOMPARE(master.open(QStringLiteral("/dev/ttyUSB0")), OpenFailure::None);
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
    FakeBusLine line;
    line.answers = {{}, {}, {}};
    RtuMaster master(line, {19200, 100, 2});
    QCOMPARE(master.open(QStringLiteral("COM4")), OpenFailure::None);
    QCOMPARE(line.openedBaud, 19200);
    master.transact(kMeasurementRead);
    QCOMPARE(line.written.size(), 3);
    QCOMPARE(line.clears, 3);
}

void TestRtuMaster::lineThatFails()
{
    FakeBusLine line;
    line.failsAfterWrite = true;
    RtuMaster master(line, {});
    master.open(QStringLiteral("COM4"));
    const Transaction transaction = master.transact(kMeasurementRead);
    QCOMPARE(transaction.result, Transaction::Result::PortFailed);
    QCOMPARE(transaction.portError, QStringLiteral("Input/output error"));
    QVERIFY(master.portFailed());
    QCOMPARE(line.written.size(), 1);
}

// The reply to a try that timed out arrives after all: while the master waits
// for the line to fall quiet, so it is dropped, and the next try's answer counts.
void TestRtuMaster::lateReplyIsNoise_data()
{
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<Transaction::Result>("result");
    QTest::addColumn<int>("tries");

    using enum Transaction::Result;
    QTest::newRow("late reply to the first try, the second try answered")
        << Answers{{kPause, kTemperatureOffset5}, {kHumidityOffset9}} << Answer << 2;
    QTest::newRow("late reply in pieces, the second try answered")
        << Answers{{kTemperatureOffset5.left(3), kPause, kTemperatureOffset5.mid(3)}, {kHumidityOffset9}} << Answer << 2;
    QTest::newRow("late replies to every try") << Answers{{kPause, kTemperatureOffset5}, {kPause, kTemperatureOffset5},
                                                          {kPause, kTemperatureOffset5}}
                                               << NoReply << 3;
}

void TestRtuMaster::lateReplyIsNoise()
{
    QFETCH(Answers, answers);
    QFETCH(Transaction::Result, result);
    QFETCH(int, tries);

    FakeBusLine line;
    line.answers = answers;
    RtuMaster master(line, {9600, 500, 2});
    master.open(QStringLiteral("COM4"));
    const Transaction transaction = master.transact(kHumidityOffsetRead);
    QCOMPARE(transaction.result, result);
    QCOMPARE(transaction.tries, tries);
    QCOMPARE(transaction.reply, result == Transaction::Result::Answer ? kHumidityOffset9 : QByteArray());
}

// A run gives up on a request whose reply comes late; the next run, on the
// same line, must not take that reply for its own answer.
void TestRtuMaster::lateReplyBetweenTwoRuns()
{
    FakeBusLine line;
    line.answers = {{kPause, kTemperatureOffset5}, {kHumidityOffset9}};
    {
        RtuMaster first(line, {9600, 500, 0});
        first.open(QStringLiteral("COM4"));
        QCOMPARE(first.transact(kTemperatureOffsetRead).result, Transaction::Result::NoReply);
    }
    RtuMaster next(line, {9600, 500, 0});
    next.open(QStringLiteral("COM4"));
    SensorSession session(next, 1);
    const Outcome<ParameterValue> value = session.readParameter(8);
    QVERIFY2(value.value, qPrintable(sessionFailureText(value.failure)));
    QCOMPARE(value.value->raw, 9);
}

// Bytes keep coming with nothing asked: no request goes out, and the failure says why.
void TestRtuMaster::lineThatNeverFallsQuiet()
{
    FakeBusLine line;
    line.babble = hexBytes("55 AA");
    line.answers = {{kMeasurements}};
    RtuMaster master(line, {9600, 1, 2});
    master.open(QStringLiteral("COM4"));
    SensorSession session(master, 1);
    const Outcome<Reading> reading = session.readMeasurements();
    QVERIFY(!reading.value);
    QVERIFY(line.written.isEmpty());
    QVERIFY2(sessionFailureText(reading.failure).startsWith(QStringLiteral("the line did not fall quiet, so nothing could be sent safely (")),
             qPrintable(sessionFailureText(reading.failure)));
    QVERIFY2(sessionFailureText(reading.failure).endsWith(QStringLiteral(" bytes with nothing asked within 10 ms; the last: 55 AA 55 AA 55 AA 55 AA)")),
             qPrintable(sessionFailureText(reading.failure)));
}

// The limit the failure names is the time the master waited: a line still
// babbling when it runs out, not a gap that would have ended past it. At 300
// baud a frame's silence (128 ms) is much of the 300 ms limit.
void TestRtuMaster::quietLimitIsKeptInFull()
{
    FakeBusLine line;
    line.babble = hexBytes("55");
    RtuMaster master(line, {300, 30, 0});
    master.open(QStringLiteral("COM4"));
    QElapsedTimer waited;
    waited.start();
    QCOMPARE(master.transact(kMeasurementRead).result, Transaction::Result::NotQuiet);
    QVERIFY2(waited.elapsed() >= master.quietLimit().count(), qPrintable(QString::number(waited.elapsed())));
}

// Scanning, a sensor's answer that comes after its timeout arrives while the
// next address is asked: it is no sign of that address, and is kept as the
// late answer it is, wherever it lands and in however many pieces.
void TestRtuMaster::scanningHearsLateAnswers_data()
{
    QTest::addColumn<Answers>("answers");  // to the reads at 3, then 4, then 5

    const QByteArray from3 = blockReply({2129, 5828, 4129, 101, 241, 2792}, 3);
    QTest::newRow("while the line falls quiet before 4") << Answers{{kPause, from3}, {}, {}};
    QTest::newRow("in 4's wait") << Answers{{}, {from3}, {}};
    QTest::newRow("in 4's wait, after noise") << Answers{{}, {hexBytes("00 FF") + from3}, {}};
    QTest::newRow("in pieces, across 4's wait and 5's")
        << Answers{{}, {from3.left(5), kPause, from3.mid(5)}, {}};
}

void TestRtuMaster::scanningHearsLateAnswers()
{
    QFETCH(Answers, answers);
    FakeBusLine line;
    line.answers = answers;
    RtuMaster master(line, {9600, 59, 2, true});
    master.open(QStringLiteral("COM4"));
    const RequestFrame readAt3 = measurementReadFrame(3, kReadHoldingRegisters, 0, 6);
    QCOMPARE(master.transact(readAt3).result, Transaction::Result::NoReply);
    QVERIFY(!master.takeLateAnswer());

    std::optional<LateAnswer> late;
    for (int address : {4, 5}) {
        const Transaction transaction = master.transact(measurementReadFrame(std::uint8_t(address), 3, 0, 6));
        QCOMPARE(transaction.result, Transaction::Result::NoReply);
        QCOMPARE(transaction.tries, 1);
        if (!late)
            late = master.takeLateAnswer();
    }
    QVERIFY(late);
    QCOMPARE(late->request, readAt3);
    QCOMPARE(late->frame, blockReply({2129, 5828, 4129, 101, 241, 2792}, 3));
    QCOMPARE(line.written.size(), 3);
}

// Only what comes after a request is its late answer: the reply it got when
// asked before (at another baud, in an earlier pass) is not.
void TestRtuMaster::anAnswerToAnEarlierAskIsNoLateOne()
{
    const QByteArray from3 = blockReply({2129, 5828, 4129, 101, 241, 2792}, 3);
    FakeBusLine line;
    line.answers = {{}, {from3}, {}, {hexBytes("00")}};
    RtuMaster master(line, {9600, 59, 2, true});
    master.open(QStringLiteral("COM4"));
    const RequestFrame readAt3 = measurementReadFrame(3, kReadHoldingRegisters, 0, 6);
    QCOMPARE(master.transact(measurementReadFrame(1, 3, 0, 6)).result, Transaction::Result::NoReply);
    QCOMPARE(master.transact(readAt3).result, Transaction::Result::Answer);
    QCOMPARE(master.transact(readAt3).result, Transaction::Result::NoReply);
    QCOMPARE(master.transact(measurementReadFrame(4, 3, 0, 6)).result, Transaction::Result::NoReply);
    QVERIFY(!master.takeLateAnswer());
}

// A Modbus TCP gateway answers for a unit that is not there with an
// exception of its own: while scanning, that is silence; otherwise a refusal.
void TestRtuMaster::scanningTakesAGatewaysNobodyAsSilence_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("scanning");
    QTest::addColumn<Transaction::Result>("result");

    using enum Transaction::Result;
    QTest::newRow("0A scanning: no path to the unit") << 0x0A << true << NoReply;
    QTest::newRow("0B scanning: the unit did not answer") << 0x0B << true << NoReply;
    QTest::newRow("04 scanning: the device failed") << 0x04 << true << Exception;
    QTest::newRow("0B reading") << 0x0B << false << Exception;
}

void TestRtuMaster::scanningTakesAGatewaysNobodyAsSilence()
{
    QFETCH(int, code);
    QFETCH(bool, scanning);
    QFETCH(Transaction::Result, result);
    QByteArray refusal = hexBytes("01 83");
    refusal.append(char(code));
    FakeBusLine line;
    line.answers = {{withCrc(refusal)}, {withCrc(refusal)}, {withCrc(refusal)}};
    RtuMaster master(line, {9600, 1000, 2, scanning});
    master.open(QStringLiteral("COM4"));
    const Transaction transaction = master.transact(kMeasurementRead);
    QCOMPARE(transaction.result, result);
    QCOMPARE(transaction.tries, 1);
}

// A stop ends any wait: for the reply, or for the quiet gap before a retry.
// The request is abandoned, and nothing more is sent.
void TestRtuMaster::stopWhileWaiting_data()
{
    QTest::addColumn<Answers>("answers");
    QTest::newRow("while the reply is awaited") << Answers{{}};
    QTest::newRow("while a late reply's gap is awaited") << Answers{{kPause, kMeasurements}, {kMeasurements}};
    QTest::newRow("with a piece of the reply in") << Answers{{kMeasurements.left(4)}, {kMeasurements}};
}

void TestRtuMaster::stopWhileWaiting()
{
    QFETCH(Answers, answers);

    FakeBusLine line;
    line.answers = answers;
    line.stopsOnceWritten = 1;
    RtuMaster master(line, {9600, 5000, 2});
    master.open(QStringLiteral("COM4"));
    SensorSession session(master, 1);
    const Outcome<Reading> reading = session.readMeasurements();
    QVERIFY(!reading.value);
    QVERIFY(session.stopped());
    QVERIFY(!session.portFailed());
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
    QTest::newRow("a reply to another request: whole, not damaged")
        << Answers{{kOtherReply}, {kOtherReply}, {kOtherReply}}
        << "no answer to it (3 tries); the last try received a reply to another request, 7 bytes: 01 03 02 00 07 F9 86";
    QTest::newRow("damaged") << Answers{{kMeasurements.chopped(1)}, {}, {}}
                             << "only damaged replies (3 tries); the last try received 16 bytes: 01 03 0C 08 51 16 C4 "
                                "10 21 00 65 00 F1 0A E8 DF";
}

void TestRtuMaster::sessionWordsTheOutcome()
{
    QFETCH(Answers, answers);
    QFETCH(QString, failure);

    FakeBusLine line;
    line.answers = answers;
    RtuMaster master(line, {9600, 500, 2});
    master.open(QStringLiteral("COM4"));
    SensorSession session(master, 1);
    const Outcome<Reading> reading = session.readMeasurements();
    QVERIFY(!reading.value);
    QCOMPARE(sessionFailureText(reading.failure), failure);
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

    FakeBusLine line;
    line.answers = {{answer}, {answer}, {answer}};
    RtuMaster master(line, {9600, 500, 2});
    master.open(QStringLiteral("COM4"));
    SensorSession session(master, 1);
    const Outcome<int> asked = session.queryAddress();
    QCOMPARE(asked.value.value_or(-1), address);
    if (address < 0)
        // Damaged answers to the query are what several sensors answering at once give.
        QCOMPARE(sessionFailureText(asked.failure), QStringLiteral("only damaged replies (3 tries); the last try received 6 bytes: "
                                               "07 25 02 07 00 00; several sensors may share the line and answer it "
                                               "at once: find each with scan (see --help)"));
}

QTEST_GUILESS_MAIN(TestRtuMaster)
#include "tst_rtu_master.moc"

// Every request written, what each try received with the scanner's verdict,
// and late bytes dropped as noise, in the order they happened.
void TestRtuMaster::observerSeesEveryFrame_data()
{
    QTest::addColumn<RequestFrame>("request");
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<QStringList>("events");

    const QString read = QStringLiteral("sent ") + hexOf(frameBytes(kMeasurementRead));
    const QString humidityRead = QStringLiteral("sent ") + hexOf(frameBytes(kHumidityOffsetRead));
    QTest::newRow("the reply") << kMeasurementRead << Answers{{kMeasurements}}
                               << QStringList{read, "received " + hexOf(kMeasurements) + " answer"};
    QTest::newRow("noise in front of the reply, told with it")
        << kMeasurementRead << Answers{{hexBytes("FF 00"), kMeasurements}}
        << QStringList{read, "received FF 00 " + hexOf(kMeasurements) + " answer"};
    QTest::newRow("silence, then a reply cut short, then the reply")
        << kMeasurementRead << Answers{{}, {kMeasurements.left(9)}, {kMeasurements}}
        << QStringList{read, "received  noise", read, "received " + hexOf(kMeasurements.left(9)) + " cut short",
                       read, "received " + hexOf(kMeasurements) + " answer"};
    QTest::newRow("a reply to another request, then a refusal")
        << kMeasurementRead << Answers{{kOtherReply}, {kRefusal}}
        << QStringList{read, "received " + hexOf(kOtherReply) + " another's", read,
                       "received " + hexOf(kRefusal) + " exception 2"};
    QTest::newRow("a late reply is noise")
        << kHumidityOffsetRead << Answers{{kPause, kTemperatureOffset5}, {kHumidityOffset9}}
        << QStringList{humidityRead, "received  noise", "noise " + hexOf(kTemperatureOffset5), humidityRead,
                       "received " + hexOf(kHumidityOffset9) + " answer"};
}

void TestRtuMaster::observerSeesEveryFrame()
{
    QFETCH(RequestFrame, request);
    QFETCH(Answers, answers);
    QFETCH(QStringList, events);

    FakeBusLine line;
    line.answers = answers;
    RtuMaster master(line, {9600, 500, 2});
    master.open(QStringLiteral("COM4"));
    QStringList seen;
    master.setObserver([&seen](const LineEvent& event) { seen << eventText(event); });
    master.transact(request);
    QCOMPARE(seen, events);
}

// A line that will not fall quiet: its bytes are told as noise, and nothing is sent.
void TestRtuMaster::observerSeesNoiseOfAQuietWait()
{
    FakeBusLine line;
    line.babble = hexBytes("55 AA");
    RtuMaster master(line, {9600, 1, 2});
    master.open(QStringLiteral("COM4"));
    QStringList seen;
    master.setObserver([&seen](const LineEvent& event) { seen << eventText(event); });
    QCOMPARE(master.transact(kMeasurementRead).result, Transaction::Result::NotQuiet);
    QVERIFY(!seen.isEmpty());
    QCOMPARE(seen, QStringList(seen.size(), QStringLiteral("noise 55 AA")));
}

void TestRtuMaster::traceLines_data()
{
    QTest::addColumn<LineEvent>("event");
    QTest::addColumn<QString>("line");

    using namespace std::chrono;
    const system_clock::time_point time = sys_days{2026y / 12 / 14} + 5h + 1min + 2s + 345ms;
    const auto received = [&](const QByteArray& bytes, const RequestFrame& request, int ms) {
        return LineEvent{LineEvent::Kind::Received, time, bytes, scanReply(request, bytes), milliseconds{ms}};
    };
    const QString at = QStringLiteral("trace 2026-12-14T05:01:02.345Z ");
    QTest::newRow("01 03 00 00 00 06 C5 C8 sent")
        << LineEvent{LineEvent::Kind::Sent, time, frameBytes(kMeasurementRead), {}, {}}
        << at + "-> 8 bytes: 01 03 00 00 00 06 C5 C8 (measurement read at 1)";
    const auto sent = [&](const RequestFrame& request) {
        return LineEvent{LineEvent::Kind::Sent, time, frameBytes(request), {}, {}};
    };
    QTest::newRow("01 06 0A 07 2E E0 sent") << sent(parameterWriteFrame(1, 1, 12000))
                                            << at + "-> 8 bytes: 01 06 0A 07 2E E0 27 FB (write of wind_speed.scale at 1)";
    QTest::newRow("01 03 00 0D 00 01 sent") << sent(parameterReadFrame(1, 3, 7))
                                            << at + "-> 8 bytes: 01 03 00 0D 00 01 15 C9 (read of temperature.offset at 1)";
    QTest::newRow("01 03 00 06 00 11 sent") << sent(parameterBlockReadFrame(1, 3))
                                            << at + "-> 8 bytes: 01 03 00 06 00 11 65 C7 (parameter block read at 1)";
    QTest::newRow("FA 25 02 00 00 01 sent") << sent(addressReadFrame())
                                            << at + "-> 8 bytes: FA 25 02 00 00 01 99 FE (address query at 250)";
    QTest::newRow("01 06 0B 00 00 09 sent") << sent(addressChangeFrame(1, 9))
                                            << at + "-> 8 bytes: 01 06 0B 00 00 09 4B E8 (address change to 9 at 1)";
    QTest::newRow("09 03 00 00 00 01 sent") << sent(measurementReadFrame(9, 3, 0, 1))
                                            << at + "-> 8 bytes: 09 03 00 00 00 01 85 42 (measurement read of register 0 at 9)";
    QTest::newRow("the reply") << received(kMeasurements, kMeasurementRead, 12)
                               << at + "<- 17 bytes: " + hexOf(kMeasurements) + " (reply, 12 ms after its request)";
    QTest::newRow("01 83 02 C0 F1 refused")
        << received(kRefusal, kMeasurementRead, 7)
        << at + "<- 5 bytes: 01 83 02 C0 F1 (exception 02: illegal data address, 7 ms after its request)";
    QTest::newRow("a reply to another request")
        << received(kOtherReply, kMeasurementRead, 9)
        << at + "<- 7 bytes: " + hexOf(kOtherReply) + " (a reply to another request, 9 ms after its request)";
    QTest::newRow("cut short") << received(kMeasurements.left(9), kMeasurementRead, 500)
                               << at + "<- 9 bytes: " + hexOf(kMeasurements.left(9))
                                      + " (cut short, 500 ms after its request)";
    QTest::newRow("damaged") << received(kMeasurements.chopped(1) + hexBytes("00"), kMeasurementRead, 500)
                             << at + "<- 17 bytes: " + hexOf(kMeasurements.chopped(1) + hexBytes("00"))
                                    + " (damaged, 500 ms after its request)";
    QTest::newRow("noise then the reply")
        << received(hexBytes("FF 00 13") + kMeasurements, kMeasurementRead, 14)
        << at + "<- 20 bytes: FF 00 13 " + hexOf(kMeasurements) + " (reply after 3 bytes of noise, 14 ms after its request)";
    QTest::newRow("a reply from address 3") << received(blockReply({1, 2, 3, 4, 5, 6}, 3), kMeasurementRead, 60)
                                            << at + "<- 17 bytes: " + hexOf(blockReply({1, 2, 3, 4, 5, 6}, 3))
                                                   + " (a reply from address 3, 60 ms after its request)";
    QTest::newRow("noise alone") << received(hexBytes("55 AA"), kMeasurementRead, 500)
                                 << at + "<- 2 bytes: 55 AA (noise, 500 ms after its request)";
    QTest::newRow("nothing") << received({}, kMeasurementRead, 500)
                             << at + "<- 0 bytes (nothing, 500 ms after its request)";
    QTest::newRow("noise") << LineEvent{LineEvent::Kind::Noise, time, hexBytes("55 AA"), {}, {}}
                           << at + "<- 2 bytes: 55 AA (noise, nothing asked)";
    // Through Modbus TCP: the ADUs as they crossed the wire, and why one was dropped.
    const LineEvent sentAdu{.kind = LineEvent::Kind::Sent,
                            .time = time,
                            .bytes = frameBytes(kMeasurementRead),
                            .wire = hexBytes("00 07 00 00 00 06 01 03 00 00 00 06")};
    QTest::newRow("00 07 00 00 00 06 01 03 00 00 00 06 sent")
        << sentAdu << at + "-> 12 bytes: 00 07 00 00 00 06 01 03 00 00 00 06 (measurement read at 1)";
    const auto dropped = [&](const char* adu, MbapHeader header, WireDrop::Reason reason) {
        return LineEvent{.kind = LineEvent::Kind::Dropped,
                         .time = time,
                         .bytes = hexBytes(adu),
                         .header = header,
                         .drop = {reason, 7, 1}};
    };
    QTest::newRow("00 07 00 00 00 05 00 03 02 00 05 from unit 0")
        << dropped("00 07 00 00 00 05 00 03 02 00 05", {7, 0, 5, 0}, WireDrop::Reason::OtherUnit)
        << at + "<- 11 bytes: 00 07 00 00 00 05 00 03 02 00 05 (dropped: unit 0, not the unit asked, 1)";
    QTest::newRow("00 06 00 00 00 05 01 03 02 00 05 late")
        << dropped("00 06 00 00 00 05 01 03 02 00 05", {6, 0, 5, 1}, WireDrop::Reason::OtherTransaction)
        << at + "<- 11 bytes: 00 06 00 00 00 05 01 03 02 00 05 (dropped: transaction 6, not the request in hand's 7)";
    QTest::newRow("00 07 00 01 00 05 01 03 02 00 05 another protocol")
        << dropped("00 07 00 01 00 05 01 03 02 00 05", {7, 1, 5, 1}, WireDrop::Reason::OtherProtocol)
        << at + "<- 11 bytes: 00 07 00 01 00 05 01 03 02 00 05 (dropped: protocol 1, not Modbus's 0)";
    QTest::newRow("00 07 00 00 00 00 01 impossible length")
        << dropped("00 07 00 00 00 00 01", {7, 0, 0, 1}, WireDrop::Reason::ImpossibleLength)
        << at + "<- 7 bytes: 00 07 00 00 00 00 01 (dropped: a length of 0, which no ADU has; the stream cannot be "
                "followed, so all that had come is dropped)";
    QTest::newRow("a babbling line stays one short line")
        << LineEvent{LineEvent::Kind::Noise, time, QByteArray(4096, char(0x55)), {}, {}}
        << at + "<- 4096 bytes: " + hexOf(QByteArray(32, char(0x55))) + " … " + hexOf(QByteArray(32, char(0x55)))
               + " (noise, nothing asked)";
}

void TestRtuMaster::traceLines()
{
    QFETCH(LineEvent, event);
    QFETCH(QString, line);
    QCOMPARE(traceLine(event), line);
}
