// The master's frame check, by the bytes that arrive after a request.
#include "cli/reply_check.h"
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

class TestReplyCheck : public QObject {
    Q_OBJECT

private slots:
    void scan_data();
    void scan();
    void everyPieceOfAReplyWaitsForTheRest();
    void exceptionMeanings();
};

void TestReplyCheck::scan_data()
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
    QTest::newRow("01 03 0C ...: cut short") << read << kMeasurements.left(26) << Incomplete << QByteArray();
    QTest::newRow("01 03 0C ... bad CRC") << read << kMeasurements.left(48) + "00" << Incomplete << QByteArray();
    QTest::newRow("02 03 0C ...: another device") << read << withCrc("02 03 0C 08 51 16 C4 10 21 00 65 00 F1 0A E8")
                                                  << Incomplete << QByteArray();
    QTest::newRow("01 04 0C ...: another function") << read << withCrc("01 04 0C 08 51 16 C4 10 21 00 65 00 F1 0A E8")
                                                    << Incomplete << QByteArray();
    QTest::newRow("01 03 02 ...: two registers for six") << read << withCrc("01 03 02 08 51") << Mismatch
                                                         << withCrc("01 03 02 08 51");
    QTest::newRow("01 83 02: exception") << read << withCrc("01 83 02") << Exception << withCrc("01 83 02");
    QTest::newRow("00 01 83 02: exception after noise") << read << "00 " + withCrc("01 83 02") << Exception
                                                        << withCrc("01 83 02");
    QTest::newRow("01 83 02 with a bad CRC") << read << QByteArray("01 83 02 00 00") << Incomplete << QByteArray();

    const RequestFrame write = parameterWriteFrame(1, 7, 65534);
    QTest::newRow("01 06 0A 0D FF FE: the echo of a write") << write << withCrc("01 06 0A 0D FF FE") << Answer
                                                           << withCrc("01 06 0A 0D FF FE");
    QTest::newRow("01 06 0A 0D 00 00: an echo of another value") << write << withCrc("01 06 0A 0D 00 00") << Mismatch
                                                                << withCrc("01 06 0A 0D 00 00");
    QTest::newRow("01 86 04: write refused") << write << withCrc("01 86 04") << Exception << withCrc("01 86 04");

    const RequestFrame query = addressReadFrame();
    QTest::newRow("FA 25 01 09: address 9") << query << withCrc("FA 25 01 09") << Answer << withCrc("FA 25 01 09");
    QTest::newRow("FA 25 02 00 09: two bytes for one") << query << withCrc("FA 25 02 00 09") << Mismatch
                                                       << withCrc("FA 25 02 00 09");
    QTest::newRow("09 25 01 09: answered from its own address") << query << withCrc("09 25 01 09") << Incomplete
                                                                << QByteArray();

    const RequestFrame change = addressChangeFrame(1, 9);
    QTest::newRow("01 06 0B 00 00 09: the echo of an address change")
        << change << withCrc("01 06 0B 00 00 09") << Answer << withCrc("01 06 0B 00 00 09");
}

void TestReplyCheck::scan()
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
void TestReplyCheck::everyPieceOfAReplyWaitsForTheRest()
{
    const QByteArray reply = bytes("00 FF " + kMeasurements);
    for (qsizetype length = 0; length < reply.size(); ++length)
        QCOMPARE(scanReply(kMeasurementRead, reply.left(length)).verdict, ReplyVerdict::Incomplete);
    QCOMPARE(scanReply(kMeasurementRead, reply).verdict, ReplyVerdict::Answer);
}

void TestReplyCheck::exceptionMeanings()
{
    QCOMPARE(exceptionCode(bytes(withCrc("01 83 02"))), 2);
    QCOMPARE(exceptionMeaning(2), QStringLiteral("illegal data address"));
    QCOMPARE(exceptionMeaning(6), QStringLiteral("server device busy"));
    QCOMPARE(exceptionMeaning(99), QStringLiteral("unknown exception"));
}

QTEST_GUILESS_MAIN(TestReplyCheck)
#include "tst_reply_check.moc"
