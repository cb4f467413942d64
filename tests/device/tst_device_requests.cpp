// The device layer alone: the window's requests in numbers, and from reply
// bytes to what they mean.
#include "device/address_requests.h"
#include "device/measurement_requests.h"
#include "device/parameter_requests.h"
#include "device/reply_meaning.h"
#include "support/reply_bytes.h"

#include <QTest>

Q_DECLARE_METATYPE(LastRequest)

namespace {

QByteArray bytes(const DeviceRequest& request)
{
    return frameBytes(request.frame);
}

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

}  // namespace

class DeviceRequestsTest : public QObject {
    Q_OBJECT
private slots:
    void everyOperationsRequest();
    void replyMeaningFollowsTheKind_data();
    void replyMeaningFollowsTheKind();
};

void DeviceRequestsTest::everyOperationsRequest()
{
    const RequestFields fields{.address = 1, .function = 3, .start = 0, .count = 6};

    const DeviceRequest measurements = measurementQuery(fields);
    QCOMPARE(bytes(measurements), hex("01 03 00 00 00 06 C5 C8"));
    QCOMPARE(measurements.kind, RequestKind::BlockRead);
    QCOMPARE(*measurements.replyLength, std::int16_t(17));
    QCOMPARE(*measurements.startReadId, std::int16_t(0));

    const DeviceRequest block = parameterBlockRead(fields);
    QCOMPARE(bytes(block), hex("01 03 00 06 00 11 65 C7"));
    QCOMPARE(block.kind, RequestKind::BlockRead);
    QCOMPARE(*block.replyLength, std::int16_t(39));
    QCOMPARE(*block.startReadId, std::int16_t(6));

    const DeviceRequest one = parameterRead(1, 3, 9);
    QCOMPARE(bytes(one), hex("01 03 00 0F 00 01 B4 09"));
    QCOMPARE(one.kind, RequestKind::ParameterRead);
    QCOMPARE(*one.parameterIndex, std::int16_t(9));
    QCOMPARE(*one.replyLength, std::int16_t(7));

    const DeviceRequest write = parameterWrite(1, 9, 15000);
    QCOMPARE(bytes(write), hex("01 06 0A 0F 3A 98 A9 1B"));
    QCOMPARE(write.kind, RequestKind::ParameterWrite);
    QCOMPARE(*write.replyLength, std::int16_t(6));

    const DeviceRequest read = addressRead();
    QCOMPARE(bytes(read), hex("FA 25 02 00 00 01 99 FE"));
    QCOMPARE(read.kind, RequestKind::Address);
    QVERIFY(!read.replyLength);  // the address read keeps the last reply length

    const DeviceRequest change = addressChange(1, 2);
    QCOMPARE(bytes(change), hex("01 06 0B 00 00 02 0A 2F"));
    QCOMPARE(change.kind, RequestKind::Address);
    QCOMPARE(*change.replyLength, std::int16_t(6));
}

void DeviceRequestsTest::replyMeaningFollowsTheKind_data()
{
    QTest::addColumn<LastRequest>("last");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QStringList>("fields");  // v: txtValue, p: txtsetValue
    QTest::addColumn<int>("blackened");
    QTest::addColumn<int>("address");  // -1: none

    const RequestFields group{.address = 1, .function = 3, .start = 0, .count = 6};
    const LastRequest measurements{RequestKind::BlockRead, 0, 0, measurementQuery(group).frame};
    const LastRequest parameter7{RequestKind::ParameterRead, 0, 7, parameterRead(1, 3, 7).frame};
    const LastRequest write{RequestKind::ParameterWrite, 0, 0,
                            parameterWrite(1, 3, 4000).frame};
    const LastRequest addressQuery{RequestKind::Address, 0, 0, addressRead().frame};
    const LastRequest change{RequestKind::Address, 0, 0,
                             addressChange(1, 2).frame};
    const QByteArray measured = blockReply({2534, 5000, 100, 101, 241, 2792});
    const QStringList measuredTexts{"v0=25.34", "v1=50.00", "v2=1000", "v3=101", "v4=2.41", "v5=279.2"};

    QTest::newRow("measurements") << measurements << measured << measuredTexts << 6 << -1;
    QTest::newRow("measurements after noise") << measurements << hex("00 FF 01") + measured << measuredTexts << 6 << -1;
    QTest::newRow("measurements with a bad CRC") << measurements << measured.chopped(1) + char(~measured.back()) << QStringList{} << 0 << -1;
    QTest::newRow("measurements refused") << measurements << withCrc(hex("01 83 02")) << QStringList{} << 0 << -1;
    QTest::newRow("parameter 7: 65534 -> -1") << parameter7 << blockReply({65534}) << QStringList{"p7=-1"} << 0 << -1;
    QTest::newRow("parameter 7 from a block: nothing") << parameter7 << measured << QStringList{} << 0 << -1;
    QTest::newRow("address answer FA 25 01 07") << addressQuery << withCrc(hex("FA 25 01 07")) << QStringList{} << 0 << 7;
    QTest::newRow("address answer with a bad CRC") << addressQuery << hex("FA 25 01 07 00 00") << QStringList{} << 0 << -1;
    QTest::newRow("address change echo: the new address") << change << hex("01 06 0B 00 00 02 0A 2F") << QStringList{}
                                                          << 0 << 2;
    QTest::newRow("write echo: only shown") << write << hex("01 06 0A 09 0F A0 5F 98") << QStringList{} << 0 << -1;
    // Function 6 typed into the request group: the device takes the read
    // for a write and echoes it, which carries no register value.
    const LastRequest readAsWrite{RequestKind::ParameterRead, 0, 9, parameterRead(1, 6, 9).frame};
    QTest::newRow("read sent as function 6: its echo is no value") << readAsWrite << frameBytes(readAsWrite.frame)
                                                                   << QStringList{} << 0 << -1;
}

void DeviceRequestsTest::replyMeaningFollowsTheKind()
{
    QFETCH(LastRequest, last);
    QFETCH(QByteArray, received);
    QFETCH(QStringList, fields);
    QFETCH(int, blackened);
    QFETCH(int, address);
    const ReplyMeaning meaning = replyMeaning(received, last, QLocale::c());
    QStringList texts;
    for (const FieldText& field : meaning.fields)
        texts << QStringLiteral("%1%2=%3").arg(field.field == RegisterKind::Measurement ? "v" : "p").arg(field.index).arg(field.text);
    QCOMPARE(texts, fields);
    QCOMPARE(meaning.measurementFieldsToBlacken, blackened);
    QCOMPARE(meaning.address.value_or(-1), address);
}

QTEST_GUILESS_MAIN(DeviceRequestsTest)
#include "tst_device_requests.moc"
