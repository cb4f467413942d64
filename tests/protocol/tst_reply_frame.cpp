// Finding the answer to a request in the bytes of a receive event: what a
// well-formed reply is for each request the tool sends, and what is passed over.
#include "protocol/reply_frame.h"
#include "support/reply_bytes.h"

#include <QTest>

Q_DECLARE_METATYPE(ReplyFrame)

// How QCOMPARE shows a frame found.
char* toString(const ReplyFrame& frame)
{
    const char* kinds[] = {"nothing", "reply", "exception"};
    return QTest::toString(QStringLiteral("%1 at %2, %3 bytes, code %4")
                               .arg(QLatin1String(kinds[int(frame.kind)]))
                               .arg(frame.position)
                               .arg(frame.length)
                               .arg(frame.exceptionCode));
}

namespace {

RequestFrame request(const char* hex)
{
    const QByteArray bytes = hexBytes(hex);
    RequestFrame frame{};
    std::copy(bytes.begin(), bytes.end(), frame.begin());
    return frame;
}

const RequestFrame kMeasurements = request("01 03 00 00 00 06 C5 C8");
const RequestFrame kSevenRegisters = request("01 03 00 00 00 07 04 08");
const RequestFrame kFunction4 = request("01 04 00 00 00 06 70 08");
const RequestFrame kParameterBlock = request("01 03 00 06 00 11 65 C7");
const RequestFrame kParameter9 = request("01 03 00 0F 00 01 B4 09");
const RequestFrame kWrite = request("01 06 0A 09 0F A0 5F 98");
const RequestFrame kAddressRead = request("FA 25 02 00 00 01 99 FE");
const RequestFrame kAddressChange = request("01 06 0B 00 00 02 0A 2F");

const QByteArray kMeasurementReply = blockReply({2534, 4512, 100, 101, 250, 3599});
const QByteArray kParameterBlockReply =
    blockReply({10000, 10000, 0, 4000, 20000, 0, 3000, 0, 0, 10000, 0, 0, 400, 2000, 0, 3600, 0});

QByteArray flipped(QByteArray bytes, int position, int bit)
{
    bytes[position] = char(quint8(bytes[position]) ^ (1 << bit));
    return bytes;
}

ReplyFrame reply(qsizetype position, qsizetype length)
{
    return {ReplyFrameKind::Reply, position, length, 0};
}

ReplyFrame refusal(qsizetype position, std::uint8_t code)
{
    return {ReplyFrameKind::Exception, position, kExceptionReplyLength, code};
}

const ReplyFrame kNothing{};

}  // namespace

class ReplyFrameTest : public QObject {
    Q_OBJECT
private slots:
    void expectedLength_data();
    void expectedLength();
    void findsTheAnswer_data();
    void findsTheAnswer();
    void oneFlippedBitAnywhereIsRefused_data();
    void oneFlippedBitAnywhereIsRefused();
};

void ReplyFrameTest::expectedLength_data()
{
    QTest::addColumn<RequestFrame>("request");
    QTest::addColumn<int>("length");  // -1: no reply is well formed
    QTest::addColumn<int>("shape");

    QTest::newRow("01 03 00 00 00 06: 17") << kMeasurements << 17 << int(ReplyShape::RegisterValues);
    QTest::newRow("01 03 00 00 00 07: 19") << kSevenRegisters << 19 << int(ReplyShape::RegisterValues);
    QTest::newRow("01 03 00 06 00 11: 39") << kParameterBlock << 39 << int(ReplyShape::RegisterValues);
    QTest::newRow("01 03 00 0F 00 01: 7") << kParameter9 << 7 << int(ReplyShape::RegisterValues);
    QTest::newRow("01 06 0A 09 0F A0: echo of 8") << kWrite << 8 << int(ReplyShape::Echo);
    QTest::newRow("01 06 0B 00 00 02: echo of 8") << kAddressChange << 8 << int(ReplyShape::Echo);
    QTest::newRow("FA 25 02 00 00 01: FA 25 01 address CRC") << kAddressRead << 6 << int(ReplyShape::AddressAnswer);
    QTest::newRow("01 25 ...: a read like any other") << request("01 25 00 00 00 02 00 00") << 9
                                                    << int(ReplyShape::RegisterValues);
    QTest::newRow("125 registers: 255") << request("01 03 00 00 00 7D 00 00") << 255 << int(ReplyShape::RegisterValues);
    QTest::newRow("126 registers: none") << request("01 03 00 00 00 7E 00 00") << -1 << int(ReplyShape::None);
    QTest::newRow("no register: none") << request("01 03 00 00 00 00 00 00") << -1 << int(ReplyShape::None);
    QTest::newRow("broadcast: none") << request("00 03 00 00 00 06 C4 19") << -1 << int(ReplyShape::None);
    QTest::newRow("function 0x83: none") << request("01 83 00 00 00 06 00 00") << -1 << int(ReplyShape::None);
}

void ReplyFrameTest::expectedLength()
{
    QFETCH(RequestFrame, request);
    QFETCH(int, length);
    QFETCH(int, shape);
    QCOMPARE(expectedReplyLength(request).value_or(-1), length);
    QCOMPARE(int(replyShape(request)), shape);
}

void ReplyFrameTest::findsTheAnswer_data()
{
    QTest::addColumn<RequestFrame>("request");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<ReplyFrame>("found");

    const QByteArray parameter9 = blockReply({10000});
    const QByteArray addressAnswer = withCrc(hexBytes("FA 25 01 07"));
    const QByteArray writeEcho = hexBytes("01 06 0A 09 0F A0 5F 98");
    const QByteArray changeEcho = hexBytes("01 06 0B 00 00 02 0A 2F");

    // The answer each request asks for, alone.
    QTest::newRow("measurements") << kMeasurements << kMeasurementReply << reply(0, 17);
    QTest::newRow("seven registers") << kSevenRegisters << blockReply({1, 2, 3, 4, 5, 6, 7}) << reply(0, 19);
    QTest::newRow("function 4") << kFunction4 << blockReply({1, 2, 3, 4, 5, 6}, 1, 4) << reply(0, 17);
    QTest::newRow("parameter block") << kParameterBlock << kParameterBlockReply << reply(0, 39);
    QTest::newRow("one parameter") << kParameter9 << parameter9 << reply(0, 7);
    QTest::newRow("write echo") << kWrite << writeEcho << reply(0, 8);
    QTest::newRow("address answer FA 25 01 07") << kAddressRead << addressAnswer << reply(0, 6);
    QTest::newRow("address change echo") << kAddressChange << changeEcho << reply(0, 8);

    // Bytes around it are passed over.
    QTest::newRow("noise in front") << kMeasurements << hexBytes("FF 00 5A") + kMeasurementReply << reply(3, 17);
    QTest::newRow("noise that starts like the reply") << kMeasurements << hexBytes("01 03 0C 01") + kMeasurementReply
                                                      << reply(4, 17);
    QTest::newRow("tail of an earlier reply in front") << kMeasurements << kMeasurementReply.right(6) + kMeasurementReply
                                                       << reply(6, 17);
    QTest::newRow("bytes after it") << kParameter9 << parameter9 + hexBytes("FF 01 03") << reply(0, 7);
    QTest::newRow("late measurement reply, then the block") << kParameterBlock << kMeasurementReply + kParameterBlockReply
                                                            << reply(17, 39);
    QTest::newRow("late block, then one parameter") << kParameter9 << kParameterBlockReply + parameter9 << reply(39, 7);
    QTest::newRow("two answers: the first") << kParameter9 << parameter9 + blockReply({20000}) << reply(0, 7);
    QTest::newRow("write echo after another write's") << kAddressChange << writeEcho + changeEcho << reply(8, 8);

    // Refusals of the request.
    QTest::newRow("exception 01 83 02") << kMeasurements << withCrc(hexBytes("01 83 02")) << refusal(0, 2);
    QTest::newRow("exception after noise") << kParameter9 << hexBytes("00 FF") + withCrc(hexBytes("01 83 03"))
                                           << refusal(2, 3);
    QTest::newRow("exception to a write") << kWrite << withCrc(hexBytes("01 86 02")) << refusal(0, 2);
    QTest::newRow("exception to the address query") << kAddressRead << withCrc(hexBytes("FA A5 01")) << refusal(0, 1);
    QTest::newRow("exception from another device") << kMeasurements << withCrc(hexBytes("02 83 02")) << kNothing;
    QTest::newRow("exception to another function") << kMeasurements << withCrc(hexBytes("01 84 02")) << kNothing;
    QTest::newRow("exception with a bad CRC") << kMeasurements << hexBytes("01 83 02 00 00") << kNothing;

    // Nothing that answers the request.
    QTest::newRow("nothing received") << kMeasurements << QByteArray() << kNothing;
    QTest::newRow("noise only") << kMeasurements << hexBytes("01 03 0C 09 E6 11 A0 00") << kNothing;
    QTest::newRow("cut short by one byte") << kMeasurements << kMeasurementReply.chopped(1) << kNothing;
    QTest::newRow("cut short, then noise") << kMeasurements << kMeasurementReply.chopped(5) + hexBytes("01 02 03 04 05")
                                           << kNothing;
    QTest::newRow("another device") << kMeasurements << blockReply({2534, 4512, 100, 101, 250, 3599}, 2) << kNothing;
    QTest::newRow("another function") << kMeasurements << blockReply({2534, 4512, 100, 101, 250, 3599}, 1, 4)
                                      << kNothing;
    QTest::newRow("count of 7 registers to a read of 6") << kMeasurements << blockReply({1, 2, 3, 4, 5, 6, 7})
                                                         << kNothing;
    QTest::newRow("count of 6 registers to a read of 7") << kSevenRegisters << kMeasurementReply << kNothing;
    QTest::newRow("measurement reply to the parameter block") << kParameterBlock << kMeasurementReply << kNothing;
    QTest::newRow("block to one parameter") << kParameter9 << kParameterBlockReply << kNothing;
    QTest::newRow("address answer FA 25 01 07 00 00") << kAddressRead << hexBytes("FA 25 01 07 00 00") << kNothing;
    QTest::newRow("address answer with count 2") << kAddressRead << withCrc(hexBytes("FA 25 02 00 07")) << kNothing;
    QTest::newRow("the address query itself") << kAddressRead << hexBytes("FA 25 02 00 00 01 99 FE") << kNothing;
    QTest::newRow("echo of another value") << kAddressChange << withCrc(hexBytes("01 06 0B 00 00 03")) << kNothing;
    QTest::newRow("echo of another register") << kAddressChange << withCrc(hexBytes("01 06 0B 09 00 02")) << kNothing;
    QTest::newRow("echo cut to six bytes") << kAddressChange << changeEcho.left(6) << kNothing;
    QTest::newRow("reply to a broadcast") << request("00 03 00 00 00 06 C4 19")
                                          << blockReply({2534, 4512, 100, 101, 250, 3599}, 0) << kNothing;
}

void ReplyFrameTest::findsTheAnswer()
{
    QFETCH(RequestFrame, request);
    QFETCH(QByteArray, received);
    QFETCH(ReplyFrame, found);
    QCOMPARE(findReplyFrame(received, request), found);
}

void ReplyFrameTest::oneFlippedBitAnywhereIsRefused_data()
{
    QTest::addColumn<RequestFrame>("request");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("measurements") << kMeasurements << kMeasurementReply;
    QTest::newRow("parameter block") << kParameterBlock << kParameterBlockReply;
    QTest::newRow("one parameter") << kParameter9 << blockReply({10000});
    QTest::newRow("address answer") << kAddressRead << withCrc(hexBytes("FA 25 01 07"));
    QTest::newRow("address change echo") << kAddressChange << hexBytes("01 06 0B 00 00 02 0A 2F");
}

// A flipped bit in the address, function or byte count fails their test, and
// anywhere else the CRC, which catches every single-bit error.
void ReplyFrameTest::oneFlippedBitAnywhereIsRefused()
{
    QFETCH(RequestFrame, request);
    QFETCH(QByteArray, answer);
    QCOMPARE(findReplyFrame(answer, request), reply(0, answer.size()));
    for (int position = 0; position < answer.size(); ++position) {
        for (int bit = 0; bit < 8; ++bit) {
            const QByteArray damaged = flipped(answer, position, bit);
            if (findReplyFrame(damaged, request) != kNothing)
                QFAIL(qPrintable(QStringLiteral("byte %1 bit %2 still reads as an answer").arg(position).arg(bit)));
        }
    }
}

QTEST_GUILESS_MAIN(ReplyFrameTest)
#include "tst_reply_frame.moc"
