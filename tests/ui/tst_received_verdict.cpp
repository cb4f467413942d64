// The traffic log's verdict on received bytes, against the request they follow.
#include "support/reply_bytes.h"
#include "ui/received_verdict.h"

#include <QTest>

namespace {

// Checks classifyReceived and verdictText. Each row gives the request sent, the bytes received,
// the expected kind, the count of noise bytes in front of the frame and the exact text. frameOf
// copies the request into a zero-initialised RequestFrame, stopping at whichever is shorter, so a
// short request leaves trailing zeros and a long one is cut to the frame's size. The verdict slot
// classifies once and checks the kind, the noise count and the text. It also requires isError to
// be true for every kind but Reply, and for a Reply that has noise in front.
RequestFrame frameOf(const QByteArray& bytes)
{
    RequestFrame frame{};
    for (std::size_t i = 0; i < frame.size() && qsizetype(i) < bytes.size(); ++i)
        frame[i] = std::uint8_t(bytes[qsizetype(i)]);
    return frame;
}

const QByteArray kMeasurementQuery = hexBytes("01 03 00 00 00 06 C5 C8");
const QByteArray kMeasurements = blockReply({2534, 4512, 100, 101, 250, 3599});

}  // namespace

class ReceivedVerdictTest : public QObject {
    Q_OBJECT
private slots:
    void verdict_data();
    void verdict();
};

void ReceivedVerdictTest::verdict_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<ReceivedKind>("kind");
    QTest::addColumn<int>("noiseInFront");
    QTest::addColumn<QString>("text");

    QByteArray damaged = kMeasurements;
    damaged[16] = char(damaged[16] ^ 0xFF);
    const QByteArray writeEcho = withCrc(hexBytes("01 06 00 0D 00 05"));

    QTest::newRow("reply 01 03 0C ...") << kMeasurementQuery << kMeasurements << ReceivedKind::Reply << 0 << "应答";
    QTest::newRow("AA 55 07 then reply") << kMeasurementQuery << hexBytes("AA 55 07") + kMeasurements
                                         << ReceivedKind::Reply << 3 << "应答，前有 3 字节杂波";
    QTest::newRow("exception 01 83 02") << kMeasurementQuery << withCrc(hexBytes("01 83 02"))
                                        << ReceivedKind::Exception << 0 << "异常应答 02：非法数据地址";
    QTest::newRow("noise then exception 01 83 06") << kMeasurementQuery << hexBytes("FF") + withCrc(hexBytes("01 83 06"))
                                                   << ReceivedKind::Exception << 1 << "异常应答 06：从站设备忙，前有 1 字节杂波";
    QTest::newRow("reply with a bad CRC") << kMeasurementQuery << damaged << ReceivedKind::Damaged << 0
                                          << "应答损坏（校验或字节数不符）";
    QTest::newRow("exception with a bad CRC") << kMeasurementQuery << hexBytes("01 83 02 00 00")
                                              << ReceivedKind::Damaged << 0 << "应答损坏（校验或字节数不符）";
    QTest::newRow("first 9 bytes of the reply") << kMeasurementQuery << kMeasurements.left(9)
                                                << ReceivedKind::Incomplete << 0 << "应答不完整";
    QTest::newRow("noise then the address alone") << kMeasurementQuery << hexBytes("AA BB 01")
                                                  << ReceivedKind::Incomplete << 2 << "应答不完整，前有 2 字节杂波";
    QTest::newRow("reply from address 2") << kMeasurementQuery << blockReply({2534, 4512, 100, 101, 250, 3599}, 2)
                                          << ReceivedKind::OtherDevice << 0 << "来自其他设备（地址 2）";
    QTest::newRow("exception from address 7") << kMeasurementQuery << withCrc(hexBytes("07 83 02"))
                                              << ReceivedKind::OtherDevice << 0 << "来自其他设备（地址 7）";
    QTest::newRow("three registers for six asked") << kMeasurementQuery << blockReply({1, 2, 3})
                                                   << ReceivedKind::AnswersOther << 0 << "不是本次请求的应答";
    QTest::newRow("bytes without a frame") << kMeasurementQuery << hexBytes("AA BB CC DD EE FF 00 11 22 33 44 55")
                                           << ReceivedKind::Noise << 0 << "杂波，无法识别";
    QTest::newRow("nothing asked yet") << QByteArray(8, '\0') << kMeasurements << ReceivedKind::Unrequested << 0
                                       << "无对应请求";
    QTest::newRow("echo of write 01 06 00 0D") << writeEcho << writeEcho << ReceivedKind::Reply << 0 << "应答";
    QTest::newRow("echo of another register") << writeEcho << withCrc(hexBytes("01 06 00 0E 00 05"))
                                              << ReceivedKind::AnswersOther << 0 << "不是本次请求的应答";
    QTest::newRow("address answer FA 25 01 07") << withCrc(hexBytes("FA 25 00 00 00 00")) << hexBytes("FA 25 01 07 61 65")
                                                << ReceivedKind::Reply << 0 << "应答";
}

void ReceivedVerdictTest::verdict()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, received);
    QFETCH(ReceivedKind, kind);
    QFETCH(int, noiseInFront);
    QFETCH(QString, text);

    const ReceivedVerdict verdict = classifyReceived(received, frameOf(request));
    QCOMPARE(verdict.kind, kind);
    QCOMPARE(verdict.noiseInFront, noiseInFront);
    QCOMPARE(verdictText(verdict), text);
    QCOMPARE(verdict.isError(), kind != ReceivedKind::Reply || noiseInFront > 0);
}

QTEST_GUILESS_MAIN(ReceivedVerdictTest)
#include "tst_received_verdict.moc"
