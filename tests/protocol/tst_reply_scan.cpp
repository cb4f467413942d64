// The one reply scanner, by the bytes that arrive after a request.
#include "protocol/reply_scan.h"
#include "sim/sim_test_bytes.h"

#include <QTest>

namespace {

QByteArray bytes(const QByteArray& hex)
{
    return QByteArray::fromHex(hex);
}

const RequestFrame kMeasurementRead = measurementReadFrame(1, kReadHoldingRegisters, 0, 6);
const QByteArray kMeasurements = withCrc("01 03 0C 08 51 16 C4 10 21 00 65 00 F1 0A E8");

}  // namespace

Q_DECLARE_METATYPE(RequestFrame)
Q_DECLARE_METATYPE(ReplyVerdict)

class TestReplyScan : public QObject {
    Q_OBJECT

private slots:
    void scan_data();
    void scan();
    void everyPieceOfAReplyWaitsForTheRest();
    void unfinishedStart_data();
    void unfinishedStart();
    void verdicts_data();
    void verdicts();
    void exceptionReasons();
};

void TestReplyScan::scan_data()
{
    QTest::addColumn<RequestFrame>("request");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<ReplyVerdict>("verdict");
    QTest::addColumn<QByteArray>("frame");

    using enum ReplyVerdict;
    const RequestFrame read = kMeasurementRead;
    QTest::newRow("01 03 0C ...: the six measurements") << read << kMeasurements << Answer << kMeasurements;
    QTest::newRow("FF 00 13 01 03 0C ...: noise ahead") << read << "FF 00 13 " + kMeasurements << Answer
                                                        << kMeasurements;
    QTest::newRow("01 03 01 03 0C ...: noise that starts like the reply")
        << read << "01 03 01 " + kMeasurements << Answer << kMeasurements;
    QTest::newRow("01 03 FF 01 03 0C ...: noise with a long byte count")
        << read << "01 03 FF " + kMeasurements << Answer << kMeasurements;
    QTest::newRow("01 03 0C ... 00 00: bytes after the reply") << read << kMeasurements + " 00 00" << Answer
                                                               << kMeasurements;
    QTest::newRow("01 03 0C ...: cut short") << read << kMeasurements.left(26) << CutShort << QByteArray();
    QTest::newRow("01 03 0C ... bad CRC") << read << kMeasurements.left(48) + "00" << Damaged << QByteArray();
    const QByteArray fromAddress2 = withCrc("02 03 0C 08 51 16 C4 10 21 00 65 00 F1 0A E8");
    QTest::newRow("02 03 0C ...: another device") << read << fromAddress2 << OtherDevice << fromAddress2;
    QTest::newRow("01 04 0C ...: another function") << read << withCrc("01 04 0C 08 51 16 C4 10 21 00 65 00 F1 0A E8")
                                                    << Noise << QByteArray();
    QTest::newRow("01 03 02 ...: two registers for six") << read << withCrc("01 03 02 08 51") << AnswersOther
                                                         << withCrc("01 03 02 08 51");
    QTest::newRow("01 83 02: exception") << read << withCrc("01 83 02") << Exception << withCrc("01 83 02");
    QTest::newRow("00 01 83 02: exception after noise") << read << "00 " + withCrc("01 83 02") << Exception
                                                        << withCrc("01 83 02");
    QTest::newRow("01 83 02 with a bad CRC") << read << QByteArray("01 83 02 00 00") << Damaged << QByteArray();

    const RequestFrame write = parameterWriteFrame(1, 7, 65534);
    QTest::newRow("01 06 0A 0D FF FE: the echo of a write") << write << withCrc("01 06 0A 0D FF FE") << Answer
                                                           << withCrc("01 06 0A 0D FF FE");
    QTest::newRow("01 06 0A 0D 00 00: an echo of another value") << write << withCrc("01 06 0A 0D 00 00") << AnswersOther
                                                                << withCrc("01 06 0A 0D 00 00");
    QTest::newRow("01 86 04: write refused") << write << withCrc("01 86 04") << Exception << withCrc("01 86 04");

    const RequestFrame query = addressReadFrame();
    QTest::newRow("FA 25 01 09: address 9") << query << withCrc("FA 25 01 09") << Answer << withCrc("FA 25 01 09");
    QTest::newRow("FA 25 02 00 09: two bytes for one") << query << withCrc("FA 25 02 00 09") << AnswersOther
                                                       << withCrc("FA 25 02 00 09");
    // Six bytes, 0x25 and a good CRC: an answer whatever bytes 0 and 2 hold.
    QTest::newRow("09 25 01 09: answered from its own address") << query << withCrc("09 25 01 09") << Answer
                                                                << withCrc("09 25 01 09");
    QTest::newRow("07 25 02 07: another byte 2") << query << withCrc("07 25 02 07") << Answer << withCrc("07 25 02 07");
    QTest::newRow("13 07 25 02 07: after noise") << query << "13 " + withCrc("07 25 02 07") << Answer
                                                 << withCrc("07 25 02 07");
    QTest::newRow("07 25 02 07 with a bad CRC") << query << QByteArray("07 25 02 07 00 00") << Damaged
                                                << QByteArray();

    const RequestFrame change = addressChangeFrame(1, 9);
    QTest::newRow("01 06 0B 00 00 09: the echo of an address change")
        << change << withCrc("01 06 0B 00 00 09") << Answer << withCrc("01 06 0B 00 00 09");
}

void TestReplyScan::scan()
{
    QFETCH(RequestFrame, request);
    QFETCH(QByteArray, received);
    QFETCH(ReplyVerdict, verdict);
    QFETCH(QByteArray, frame);

    const ReplyScan found = scanReply(request, bytes(received));
    QCOMPARE(found.verdict, verdict);
    QCOMPARE(found.frame, bytes(frame));
}

// A reply that arrives a byte at a time is whole only with its last byte.
void TestReplyScan::everyPieceOfAReplyWaitsForTheRest()
{
    const QByteArray reply = bytes("00 FF " + kMeasurements);
    for (qsizetype length = 0; length < reply.size(); ++length)
        QVERIFY(!scanReply(kMeasurementRead, reply.left(length)).endsWait());
    QCOMPARE(scanReply(kMeasurementRead, reply).verdict, ReplyVerdict::Answer);
}

// Where the bytes end in the first bytes of the answer, which more bytes may complete.
void TestReplyScan::unfinishedStart_data()
{
    QTest::addColumn<RequestFrame>("request");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<int>("from");  // -1: none

    const RequestFrame change = addressChangeFrame(1, 9);
    const QByteArray echo = withCrc("01 06 0B 00 00 09");
    QTest::newRow("01 06 0B 00 00 09 + 1 of 2 CRC bytes") << change << echo.left(21) << 0;
    QTest::newRow("01 06 0B 00 00 09: six bytes") << change << echo.left(17) << 0;
    QTest::newRow("FF 01 06 0B: noise, then the start") << change << "FF " + echo.left(8) << 1;
    QTest::newRow("01 06 0B 00 00 08: another value") << change << QByteArray("01 06 0B 00 00 08") << -1;
    QTest::newRow("01 06 0B 00 00 09 + a bad CRC: whole, no answer") << change << echo.left(18) + " 00 00" << -1;
    QTest::newRow("01 03 0C 08: a read's first bytes") << kMeasurementRead << kMeasurements.left(11) << 0;
    QTest::newRow("01 03 02: a read's wrong byte count") << kMeasurementRead << QByteArray("01 03 02") << -1;
}

void TestReplyScan::unfinishedStart()
{
    QFETCH(RequestFrame, request);
    QFETCH(QByteArray, received);
    QFETCH(int, from);
    const ReplyScan found = scanReply(request, bytes(received));
    QVERIFY(!found.endsWait());
    QCOMPARE(found.unfinishedFrom.value_or(-1), from);
}

// Every kind of received bytes told apart, with the bytes ahead of what each
// verdict is about: what the window's traffic log and the trace put into words.
void TestReplyScan::verdicts_data()
{
    QTest::addColumn<RequestFrame>("request");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<ReplyVerdict>("verdict");
    QTest::addColumn<int>("noiseInFront");
    QTest::addColumn<int>("otherAddress");

    using enum ReplyVerdict;
    const RequestFrame read = kMeasurementRead;
    const QByteArray measurements = withCrc("01 03 0C 09 E6 11 A0 00 64 00 65 00 FA 0E 0F");
    QByteArray damaged = measurements;
    damaged.replace(damaged.size() - 2, 2, "00");
    const RequestFrame write = parameterWriteFrame(1, 7, 5);
    const QByteArray writeEcho = QByteArray(frameBytes(write).toHex(' '));

    QTest::newRow("reply 01 03 0C ...") << read << measurements << Answer << 0 << 0;
    QTest::newRow("AA 55 07 then reply") << read << "AA 55 07 " + measurements << Answer << 3 << 0;
    QTest::newRow("exception 01 83 02") << read << withCrc("01 83 02") << Exception << 0 << 0;
    QTest::newRow("noise then exception 01 83 06") << read << "FF " + withCrc("01 83 06") << Exception << 1 << 0;
    QTest::newRow("reply with a bad CRC") << read << damaged << Damaged << 0 << 0;
    QTest::newRow("exception with a bad CRC") << read << QByteArray("01 83 02 00 00") << Damaged << 0 << 0;
    QTest::newRow("first 9 bytes of the reply") << read << measurements.left(26) << CutShort << 0 << 0;
    QTest::newRow("noise then the address alone") << read << QByteArray("AA BB 01") << CutShort << 2 << 0;
    QTest::newRow("01 83: a refusal's first bytes") << read << QByteArray("01 83") << CutShort << 0 << 0;
    QTest::newRow("reply from address 2") << read << withCrc("02 03 0C 09 E6 11 A0 00 64 00 65 00 FA 0E 0F")
                                          << OtherDevice << 0 << 2;
    QTest::newRow("exception from address 7") << read << withCrc("07 83 02") << OtherDevice << 0 << 7;
    QTest::newRow("three registers for six asked") << read << withCrc("01 03 06 00 01 00 02 00 03") << AnswersOther
                                                   << 0 << 0;
    QTest::newRow("bytes without a frame") << read << QByteArray("AA BB CC DD EE FF 00 11 22 33 44 55") << Noise << 0
                                           << 0;
    QTest::newRow("nothing") << read << QByteArray() << Noise << 0 << 0;
    QTest::newRow("nothing asked yet") << RequestFrame{} << measurements << NothingAsked << 0 << 0;
    QTest::newRow("echo of write 01 06 0A 0D") << write << writeEcho << Answer << 0 << 0;
    QTest::newRow("echo of another register") << write << withCrc("01 06 0A 0E 00 05") << AnswersOther << 0 << 0;
    QTest::newRow("address answer FA 25 01 07") << addressReadFrame() << QByteArray("FA 25 01 07 61 65") << Answer << 0
                                                << 0;
    // A late reply from address 3 while 4 is asked: its bytes 04 03 are no start of 4's answer.
    const RequestFrame readAt4 = measurementReadFrame(4, kReadHoldingRegisters, 0, 6);
    const QByteArray lateFrom3 = withCrc("03 03 0C 04 03 11 A0 00 64 00 65 00 FA 0E 0F");
    QTest::newRow("03 03 0C 04 03 ...: address 3's whole reply, asking 4") << readAt4 << lateFrom3 << OtherDevice << 0
                                                                            << 3;
    QTest::newRow("03 03 0C ... then 04 03 0C: 4's reply begins after it")
        << readAt4 << lateFrom3 + " 04 03 0C" << CutShort << 17 << 0;
}

void TestReplyScan::verdicts()
{
    QFETCH(RequestFrame, request);
    QFETCH(QByteArray, received);
    QFETCH(ReplyVerdict, verdict);
    QFETCH(int, noiseInFront);
    QFETCH(int, otherAddress);

    const ReplyScan found = scanReply(request, bytes(received));
    QCOMPARE(found.verdict, verdict);
    QCOMPARE(found.noiseInFront, noiseInFront);
    QCOMPARE(int(found.otherAddress), otherAddress);
    QCOMPARE(found.isCleanAnswer(), verdict == ReplyVerdict::Answer && noiseInFront == 0);
}

void TestReplyScan::exceptionReasons()
{
    const ReplyScan refused = scanReply(kMeasurementRead, bytes(withCrc("01 83 02")));
    QCOMPARE(int(refused.exceptionCode), 2);
    QCOMPARE(exceptionReason(refused.exceptionCode), ExceptionReason::IllegalDataAddress);
    QCOMPARE(exceptionReason(6), ExceptionReason::ServerDeviceBusy);
    QCOMPARE(exceptionReason(99), ExceptionReason::Unknown);
    // A gateway's word for an absent unit.
    QVERIFY(meansNobodyThere(exceptionReason(0x0A)));
    QVERIFY(meansNobodyThere(exceptionReason(0x0B)));
    QVERIFY(!meansNobodyThere(exceptionReason(0x04)));
}

QTEST_GUILESS_MAIN(TestReplyScan)
#include "tst_reply_scan.moc"
