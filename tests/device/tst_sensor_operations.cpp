// The sensor's operations in numbers: the request each sends, and what the
// answer the scanner accepts for it means; and the device's rules with their
// reasons.
#include "device/device_rules.h"
#include "device/sensor_operations.h"
#include "protocol/reply_scan.h"
#include "support/reply_bytes.h"

#include <QTest>

Q_DECLARE_METATYPE(WriteProblem)

namespace {

// The answer as the scanner hands it over: anything else fails the test here.
QByteArray accepted(const RequestFrame& request, const QByteArray& reply)
{
    const ReplyScan scan = scanReply(request, reply);
    return scan.verdict == ReplyVerdict::Answer ? scan.frame : QByteArray();
}

}  // namespace

class SensorOperationsTest : public QObject {
    Q_OBJECT
private slots:
    void requests_data();
    void requests();
    void measurements();
    void parameters();
    void oneParameter();
    void address_data();
    void address();
    void newAddressRule();
    void writeValue_data();
    void writeValue();
};

void SensorOperationsTest::requests_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("expected");
    const auto row = [](const char* hex, const RequestFrame& frame) {
        QTest::newRow(hex) << frameBytes(frame) << hexBytes(hex);
    };
    row("01 03 00 00 00 06 C5 C8", measurementReadRequest(1));
    row("01 03 00 06 00 11 65 C7", parameterBlockReadRequest(1));
    row("01 03 00 0F 00 01 B4 09", parameterReadRequest(1, 9));
    row("01 06 0A 0F 3A 98 A9 1B", parameterWriteRequest(1, 9, 15000));
    row("FA 25 02 00 00 01 99 FE", addressQueryRequest());
    row("01 06 0B 00 00 02 0A 2F", addressChangeRequest(1, 2));
    row("02 03 00 00 00 01 84 39", addressConfirmRequest(2));
}

void SensorOperationsTest::requests()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, expected);
    QCOMPARE(request.toHex(' '), expected.toHex(' '));
}

void SensorOperationsTest::measurements()
{
    const RequestFrame request = measurementReadRequest(1);
    const QByteArray answer = accepted(request, hexBytes("77") + blockReply({2129, 5828, 4129, 101, 241, 65535}));
    QCOMPARE(measurementsIn(answer), (MeasurementValues{2129, 5828, 4129, 101, 241, 65535}));
}

void SensorOperationsTest::parameters()
{
    // Seventeen registers: the last is no parameter.
    const RequestFrame request = parameterBlockReadRequest(1);
    const QByteArray answer = accepted(
        request, blockReply({10000, 1, 2, 3, 4, 5, 6, 65534, 8, 15000, 10, 11, 12, 13, 14, 15, 999}));
    const std::vector<ParameterValue> values = parametersIn(answer);
    QCOMPARE(int(values.size()), kParameterCount);
    QCOMPARE(values.front(), (ParameterValue{0, 10000}));
    QCOMPARE(values[7], (ParameterValue{7, 65534}));
    QCOMPARE(values.back(), (ParameterValue{15, 15}));
}

void SensorOperationsTest::oneParameter()
{
    const RequestFrame request = parameterReadRequest(3, 9);
    QCOMPARE(parameterIn(accepted(request, blockReply({15000}, 3)), 9), (ParameterValue{9, 15000}));
}

void SensorOperationsTest::address_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("address");
    QTest::newRow("FA 25 01 07") << withCrc(hexBytes("FA 25 01 07")) << 7;
    QTest::newRow("07 25 02 07: from its own address") << withCrc(hexBytes("07 25 02 07")) << 7;
}

void SensorOperationsTest::address()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, address);
    const RequestFrame query = addressQueryRequest();
    QCOMPARE(addressIn(accepted(query, reply), query), address);
}

void SensorOperationsTest::newAddressRule()
{
    QVERIFY(!isNewAddress(0));
    QVERIFY(isNewAddress(1));
    QVERIFY(isNewAddress(35));
    QVERIFY(!isNewAddress(36));
    QVERIFY(!isNewAddress(247));
}

void SensorOperationsTest::writeValue_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value");  // -1: refused for `problem`
    QTest::addColumn<WriteProblem>("problem");
    using enum WriteProblem;
    QTest::newRow("temperature.offset -1") << 7 << "-1" << 65534 << NotAValue;
    QTest::newRow("illuminance.scale 1.5") << 9 << "1.5" << 15000 << NotAValue;
    QTest::newRow("illuminance.scale 7: too large once scaled") << 9 << "7" << -1 << NotAValue;
    QTest::newRow("letters") << 3 << "x" << -1 << NotAValue;
    QTest::newRow("parameter 0 is read only") << 0 << "1" << -1 << ReadOnly;
    QTest::newRow("index 16") << 16 << "1" << -1 << NoSuchParameter;
}

void SensorOperationsTest::writeValue()
{
    QFETCH(int, index);
    QFETCH(QString, typed);
    QFETCH(int, value);
    QFETCH(WriteProblem, problem);
    const auto written = parameterWriteValueOf(typed, index, QLocale::c());
    if (value >= 0)
        QCOMPARE(int(std::get<std::uint16_t>(written)), value);
    else
        QCOMPARE(std::get<WriteProblem>(written), problem);
}

QTEST_APPLESS_MAIN(SensorOperationsTest)
#include "tst_sensor_operations.moc"
