// The traffic log's words for the verdict on received bytes, against the
// request they follow. (The verdicts themselves are the reply scanner's.)
#include "support/reply_bytes.h"
#include "ui/verdict_text.h"

#include <QTest>

namespace {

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

class VerdictTextTest : public QObject {
    Q_OBJECT
private slots:
    void words_data();
    void words();
    void everyExceptionMeaning_data();
    void everyExceptionMeaning();
};

void VerdictTextTest::words_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QString>("text");

    QByteArray damaged = kMeasurements;
    damaged[16] = char(damaged[16] ^ 0xFF);
    const QByteArray writeEcho = withCrc(hexBytes("01 06 00 0D 00 05"));

    QTest::newRow("reply 01 03 0C ...") << kMeasurementQuery << kMeasurements << "应答";
    QTest::newRow("AA 55 07 then reply") << kMeasurementQuery << hexBytes("AA 55 07") + kMeasurements
                                         << "应答，前有 3 字节杂波";
    QTest::newRow("exception 01 83 02") << kMeasurementQuery << withCrc(hexBytes("01 83 02"))
                                        << "异常应答 02：非法数据地址";
    QTest::newRow("noise then exception 01 83 06") << kMeasurementQuery << hexBytes("FF") + withCrc(hexBytes("01 83 06"))
                                                   << "异常应答 06：从站设备忙，前有 1 字节杂波";
    QTest::newRow("reply with a bad CRC") << kMeasurementQuery << damaged << "应答损坏（校验或字节数不符）";
    QTest::newRow("exception with a bad CRC") << kMeasurementQuery << hexBytes("01 83 02 00 00")
                                              << "应答损坏（校验或字节数不符）";
    QTest::newRow("first 9 bytes of the reply") << kMeasurementQuery << kMeasurements.left(9) << "应答不完整";
    QTest::newRow("noise then the address alone") << kMeasurementQuery << hexBytes("AA BB 01")
                                                  << "应答不完整，前有 2 字节杂波";
    QTest::newRow("reply from address 2") << kMeasurementQuery << blockReply({2534, 4512, 100, 101, 250, 3599}, 2)
                                          << "来自其他设备（地址 2）";
    QTest::newRow("exception from address 7") << kMeasurementQuery << withCrc(hexBytes("07 83 02"))
                                              << "来自其他设备（地址 7）";
    QTest::newRow("three registers for six asked") << kMeasurementQuery << blockReply({1, 2, 3}) << "不是本次请求的应答";
    QTest::newRow("bytes without a frame") << kMeasurementQuery << hexBytes("AA BB CC DD EE FF 00 11 22 33 44 55")
                                           << "杂波，无法识别";
    QTest::newRow("nothing asked yet") << QByteArray(8, '\0') << kMeasurements << "无对应请求";
    QTest::newRow("echo of write 01 06 00 0D") << writeEcho << writeEcho << "应答";
    QTest::newRow("echo of another register") << writeEcho << withCrc(hexBytes("01 06 00 0E 00 05"))
                                              << "不是本次请求的应答";
    QTest::newRow("address answer FA 25 01 07") << withCrc(hexBytes("FA 25 00 00 00 00")) << hexBytes("FA 25 01 07 61 65")
                                                << "应答";
}

void VerdictTextTest::words()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, received);
    QFETCH(QString, text);
    QCOMPARE(verdictText(scanReply(frameOf(request), received)), text);
}

void VerdictTextTest::everyExceptionMeaning_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("01") << 1 << "非法功能码";
    QTest::newRow("03") << 3 << "非法数据值";
    QTest::newRow("04") << 4 << "从站设备故障";
    QTest::newRow("05") << 5 << "已确认，设备仍在处理";
    QTest::newRow("08") << 8 << "存储奇偶校验错误";
    QTest::newRow("0A") << 10 << "网关路径不可用";
    QTest::newRow("0B") << 11 << "网关目标设备无响应";
    QTest::newRow("07") << 7 << "未知异常";
}

void VerdictTextTest::everyExceptionMeaning()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(exceptionMeaningText(code), text);
}

QTEST_GUILESS_MAIN(VerdictTextTest)
#include "tst_verdict_text.moc"
