// The device layer alone: from typed texts to the request that goes out or
// the operator's message, and from reply bytes to what they mean.
#include "device/address_requests.h"
#include "device/measurement_requests.h"
#include "device/parameter_requests.h"
#include "device/reply_meaning.h"
#include "support/reply_bytes.h"

#include <QTest>

Q_DECLARE_METATYPE(LastRequest)
Q_DECLARE_METATYPE(RefusalReason)
Q_DECLARE_METATYPE(std::optional<RefusalReason>)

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
    void requestFields_data();
    void requestFields();
    void everyOperationsRequest();
    void refusals_data();
    void refusals();
    void replyMeaningFollowsTheKind_data();
    void replyMeaningFollowsTheKind();
};

void DeviceRequestsTest::requestFields_data()
{
    QTest::addColumn<QStringList>("texts");  // address, function, count, start
    QTest::addColumn<std::optional<RefusalReason>>("reason");  // none: accepted
    QTest::addColumn<QByteArray>("frame");
    using enum RefusalReason;
    const std::optional<RefusalReason> accepted;
    QTest::newRow("01 03 00 00 00 06 C5 C8") << QStringList{"1", "3", "6", "0"} << accepted << hex("01 03 00 00 00 06 C5 C8");
    QTest::newRow("function 3.5 -> 4, count 7.9 -> 7") << QStringList{"1", "3.5", "7.9", "0"} << accepted
                                                      << hex("01 04 00 00 00 07 B1 C8");
    QTest::newRow("address 300 goes out as 0") << QStringList{"300", "3", "6", "0"} << accepted << hex("00 03 00 00 00 06 C4 19");
    QTest::newRow("all bad: the address is named") << QStringList{"x", "x", "x", "x"}
                                                    << std::optional(AddressNotANumber) << QByteArray();
    QTest::newRow("function") << QStringList{"1", "", "6", "0"} << std::optional(FunctionNotANumber) << QByteArray();
    QTest::newRow("count before start") << QStringList{"1", "3", "x", "x"} << std::optional(CountNotANumber) << QByteArray();
    QTest::newRow("start") << QStringList{"1", "3", "6", "x"} << std::optional(StartNotANumber) << QByteArray();
    QTest::newRow("count 8") << QStringList{"1", "3", "8", "0"} << std::optional(CountOutOfRange) << QByteArray();
}

void DeviceRequestsTest::requestFields()
{
    QFETCH(QStringList, texts);
    QFETCH(std::optional<RefusalReason>, reason);
    QFETCH(QByteArray, frame);
    const OrRefusal<RequestFields> fields = testRequestFields({texts[0], texts[1], texts[2], texts[3]}, QLocale::c());
    if (!reason) {
        QVERIFY(std::holds_alternative<RequestFields>(fields));
        const DeviceRequest request = measurementQuery(std::get<RequestFields>(fields));
        QCOMPARE(bytes(request), frame);
        QCOMPARE(request.kind, RequestKind::BlockRead);
        QCOMPARE(*request.replyLength, std::int16_t(2 * frame[5] + 5));
        QCOMPARE(*request.startReadId, std::int16_t(0));
    } else {
        QCOMPARE(std::get<Refusal>(fields).reason, *reason);
    }
}

void DeviceRequestsTest::everyOperationsRequest()
{
    const RequestFields fields{.address = 1, .function = 3, .start = 0, .count = 6};

    const DeviceRequest block = parameterBlockRead(fields);
    QCOMPARE(bytes(block), hex("01 03 00 06 00 11 65 C7"));
    QCOMPARE(block.kind, RequestKind::BlockRead);
    QCOMPARE(*block.replyLength, std::int16_t(39));
    QCOMPARE(*block.startReadId, std::int16_t(6));

    const DeviceRequest one = parameterRead("1", "3", 9, QLocale::c());
    QCOMPARE(bytes(one), hex("01 03 00 0F 00 01 B4 09"));
    QCOMPARE(one.kind, RequestKind::ParameterRead);
    QCOMPARE(*one.parameterIndex, std::int16_t(9));
    QCOMPARE(*one.replyLength, std::int16_t(7));

    const auto write = parameterWrite("1.5", "1", 9, QLocale::c());
    QCOMPARE(bytes(std::get<DeviceRequest>(write)), hex("01 06 0A 0F 3A 98 A9 1B"));
    QCOMPARE(std::get<DeviceRequest>(write).kind, RequestKind::ParameterWrite);

    const DeviceRequest read = addressRead();
    QCOMPARE(bytes(read), hex("FA 25 02 00 00 01 99 FE"));
    QCOMPARE(read.kind, RequestKind::Address);
    QVERIFY(!read.replyLength);  // the address read keeps the last reply length

    const auto change = addressChange("1", "2", QLocale::c());
    QCOMPARE(bytes(std::get<DeviceRequest>(change)), hex("01 06 0B 00 00 02 0A 2F"));
}

void DeviceRequestsTest::refusals_data()
{
    QTest::addColumn<int>("which");  // 0 write, 1 address change, 2 period
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<RefusalReason>("reason");
    QTest::addColumn<bool>("clearsRequestText");
    using enum RefusalReason;
    QTest::newRow("write: value first") << 0 << "abc" << "abc" << ValueNotWritable << false;
    QTest::newRow("write: address 256") << 0 << "5" << "256" << AddressNotANumber << false;
    QTest::newRow("change: new address 36") << 1 << "1" << "36" << NewAddressAboveRange << true;
    QTest::newRow("change: current address 0") << 1 << "0" << "36" << AddressBelowRange << true;
    QTest::newRow("change: current address 256") << 1 << "256" << "2" << CurrentAddressInvalid << true;
    QTest::newRow("change: empty current first") << 1 << "" << "" << CurrentAddressInvalid << false;
    QTest::newRow("change: empty new") << 1 << "1" << "" << NewAddressNotANumber << false;
    QTest::newRow("period 49.9") << 2 << "49.9" << "" << PeriodOutOfRange << false;
    QTest::newRow("period letters") << 2 << "x" << "" << PeriodNotANumber << false;
}

void DeviceRequestsTest::refusals()
{
    QFETCH(int, which);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(RefusalReason, reason);
    QFETCH(bool, clearsRequestText);
    Refusal refusal{};
    if (which == 0)
        refusal = std::get<Refusal>(parameterWrite(first, second, 4, QLocale::c()));
    else if (which == 1)
        refusal = std::get<Refusal>(addressChange(first, second, QLocale::c()));
    else
        refusal = std::get<Refusal>(pollingPeriod(first, QLocale::c()));
    QCOMPARE(refusal.reason, reason);
    QCOMPARE(refusal.clearsRequestText, clearsRequestText);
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
    const LastRequest parameter7{RequestKind::ParameterRead, 0, 7, parameterRead("1", "3", 7, QLocale::c()).frame};
    const LastRequest write{RequestKind::ParameterWrite, 0, 0,
                            std::get<DeviceRequest>(parameterWrite("4000", "1", 3, QLocale::c())).frame};
    const LastRequest addressQuery{RequestKind::Address, 0, 0, addressRead().frame};
    const LastRequest change{RequestKind::Address, 0, 0,
                             std::get<DeviceRequest>(addressChange("1", "2", QLocale::c())).frame};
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
    const LastRequest readAsWrite{RequestKind::ParameterRead, 0, 9, parameterRead("1", "6", 9, QLocale::c()).frame};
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
