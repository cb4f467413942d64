// What the bytes of one receive event mean for the window's fields, by the
// kind of the last request: texts, the measurements as numbers, an address.
#include "device/reply_meaning.h"
#include "device/sensor_operations.h"
#include "support/reply_bytes.h"

#include <QTest>

Q_DECLARE_METATYPE(LastRequest)

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

LastRequest lastOf(const SensorRequest& request, int parameterIndex = 0)
{
    return {request.kind, std::int16_t(request.firstRegister.value_or(0)), std::int16_t(parameterIndex), request.frame};
}

}  // namespace

class DeviceRequestsTest : public QObject {
    Q_OBJECT
private slots:
    void replyMeaningFollowsTheKind_data();
    void replyMeaningFollowsTheKind();
};

void DeviceRequestsTest::replyMeaningFollowsTheKind_data()
{
    QTest::addColumn<LastRequest>("last");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QStringList>("fields");  // v: txtValue, p: txtsetValue
    QTest::addColumn<int>("blackened");
    QTest::addColumn<int>("address");  // -1: none
    QTest::addColumn<QList<double>>("numbers");  // the measurements as numbers, in order, as far as carried

    const LastRequest measurements = lastOf(measurementRead(1));
    const LastRequest parameter7 = lastOf(parameterRead(1, 7), 7);
    const LastRequest write = lastOf(parameterWrite(1, 3, 4000));
    const LastRequest query = lastOf(addressQuery());
    const LastRequest change = lastOf(addressChange(1, 2));
    const QByteArray measured = blockReply({2534, 5000, 100, 101, 241, 2792});
    const QStringList measuredTexts{"v0=25.34", "v1=50.00", "v2=1000", "v3=101", "v4=2.41", "v5=279.2"};
    const QList<double> measuredNumbers{25.34, 50, 1000, 101, 2.41, 279.2};
    const QList<double> none;

    QTest::newRow("measurements") << measurements << measured << measuredTexts << 6 << -1 << measuredNumbers;
    QTest::newRow("measurements after noise") << measurements << hex("00 FF 01") + measured << measuredTexts << 6 << -1 << measuredNumbers;
    QTest::newRow("measurements with a bad CRC") << measurements << measured.chopped(1) + char(~measured.back()) << QStringList{} << 0 << -1 << none;
    QTest::newRow("measurements refused") << measurements << withCrc(hex("01 83 02")) << QStringList{} << 0 << -1 << none;
    QTest::newRow("parameter 7: 65534 -> -1") << parameter7 << blockReply({65534}) << QStringList{"p7=-1"} << 0 << -1 << none;
    QTest::newRow("parameter 7 from a block: nothing") << parameter7 << measured << QStringList{} << 0 << -1 << none;
    QTest::newRow("address answer FA 25 01 07") << query << withCrc(hex("FA 25 01 07")) << QStringList{} << 0 << 7 << none;
    QTest::newRow("address answer with a bad CRC") << query << hex("FA 25 01 07 00 00") << QStringList{} << 0 << -1 << none;
    QTest::newRow("address change echo: the new address") << change << hex("01 06 0B 00 00 02 0A 2F") << QStringList{}
                                                          << 0 << 2 << none;
    QTest::newRow("write echo: only shown") << write << hex("01 06 0A 09 0F A0 5F 98") << QStringList{} << 0 << -1 << none;
    // Function 6 typed into the request group: the device takes the read
    // for a write and echoes it, which carries no register value.
    const LastRequest readAsWrite = lastOf(parameterRead(1, 9, 6), 9);
    QTest::newRow("read sent as function 6: its echo is no value") << readAsWrite << frameBytes(readAsWrite.frame)
                                                                   << QStringList{} << 0 << -1 << none;
}

void DeviceRequestsTest::replyMeaningFollowsTheKind()
{
    QFETCH(LastRequest, last);
    QFETCH(QByteArray, received);
    QFETCH(QStringList, fields);
    QFETCH(int, blackened);
    QFETCH(int, address);
    QFETCH(QList<double>, numbers);
    const ReplyMeaning meaning = replyMeaning(received, last, QLocale::c());
    QStringList texts;
    for (const FieldText& field : meaning.fields)
        texts << QStringLiteral("%1%2=%3").arg(field.field == RegisterKind::Measurement ? "v" : "p").arg(field.index).arg(field.text);
    QCOMPARE(texts, fields);
    QCOMPARE(meaning.measurementFieldsToBlacken, blackened);
    QCOMPARE(meaning.address.value_or(-1), address);
    QList<double> carried;
    for (const std::optional<Measurement>& measurement : meaning.measurements) {
        if (measurement)
            carried << measurement->value.number();
    }
    QCOMPARE(carried, numbers);
}

QTEST_GUILESS_MAIN(DeviceRequestsTest)
#include "tst_device_requests.moc"
