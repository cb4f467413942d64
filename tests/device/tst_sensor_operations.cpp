// The sensor's operations, the one vocabulary of every face: the request each
// sends with what reading its answer takes, and what the answer the scanner
// accepts for it means; and the plain bounds beside them.
#include "device/device_bounds.h"
#include "device/sensor_operations.h"
#include "protocol/reply_scan.h"
#include "support/reply_bytes.h"

#include <QTest>

Q_DECLARE_METATYPE(SensorRequest)
Q_DECLARE_METATYPE(RequestKind)
Q_DECLARE_METATYPE(MeasurementValues)

namespace {

// The answer as the scanner hands it over: anything else fails the test here.
QByteArray accepted(const RequestFrame& request, const QByteArray& reply)
{
    const ReplyScan scan = scanReply(request, reply);
    return scan.verdict == ReplyVerdict::Answer ? scan.frame : QByteArray();
}

// The physical value as digits and decimals: 21.29 is {2129, 2}.
Measurement measured(int raw, ExactDecimal value)
{
    return {raw, value};
}

}  // namespace

class SensorOperationsTest : public QObject {
    Q_OBJECT
private slots:
    void requests_data();
    void requests();
    void measurements_data();
    void measurements();
    void parameters();
    void oneParameter();
    void address_data();
    void address();
    void bounds();
};

void SensorOperationsTest::requests_data()
{
    QTest::addColumn<SensorRequest>("request");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<RequestKind>("kind");
    QTest::addColumn<int>("threshold");
    QTest::addColumn<int>("firstRegister");   // -1: none
    QTest::addColumn<int>("parameterIndex");  // -1: none
    using enum RequestKind;
    const auto row = [](const char* what, const SensorRequest& request, const char* hex, RequestKind kind,
                        int threshold, int first, int index) {
        QTest::addRow("%s: %s", what, hex) << request << hexBytes(hex) << kind << threshold << first << index;
    };
    row("six measurements", measurementRead(1), "01 03 00 00 00 06 C5 C8", BlockRead, 17, 0, -1);
    row("the window's typed query", measurementRead(1, 4, 0, 7), "01 04 00 00 00 07 B1 C8", BlockRead, 19, 0, -1);
    // The answer's first value is register 0 whatever the start asked for.
    row("two from register 2", measurementRead(1, 3, 2, 2), "01 03 00 02 00 02 65 CB", BlockRead, 9, 0, -1);
    row("every parameter", parameterBlockRead(1), "01 03 00 06 00 11 65 C7", BlockRead, 39, 6, -1);
    row("one parameter", parameterRead(1, 9), "01 03 00 0F 00 01 B4 09", ParameterRead, 7, -1, 9);
    row("one parameter, function 4", parameterRead(1, 9, 4), "01 04 00 0F 00 01 01 C9", ParameterRead, 7, -1, 9);
    // The echo is eight bytes; its first six raise the receive event.
    row("a write", parameterWrite(1, 9, 15000), "01 06 0A 0F 3A 98 A9 1B", ParameterWrite, 6, -1, 9);
    row("the address query", addressQuery(), "FA 25 02 00 00 01 99 FE", Address, 6, -1, -1);
    row("an address change", addressChange(1, 2), "01 06 0B 00 00 02 0A 2F", Address, 6, -1, -1);
    row("its confirmation", addressConfirmation(2), "02 03 00 00 00 01 84 39", BlockRead, 7, 0, -1);
}

void SensorOperationsTest::requests()
{
    QFETCH(SensorRequest, request);
    QFETCH(QByteArray, frame);
    QFETCH(RequestKind, kind);
    QFETCH(int, threshold);
    QFETCH(int, firstRegister);
    QFETCH(int, parameterIndex);
    QCOMPARE(frameBytes(request.frame).toHex(' '), frame.toHex(' '));
    QCOMPARE(request.kind, kind);
    QCOMPARE(request.receiveThreshold, threshold);
    QCOMPARE(request.firstRegister.value_or(-1), firstRegister);
    QCOMPARE(request.parameterIndex.value_or(-1), parameterIndex);
}

void SensorOperationsTest::measurements_data()
{
    QTest::addColumn<SensorRequest>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<MeasurementValues>("expected");
    // The physical values by the register map's rules; measurements are never negative.
    QTest::newRow("six, after noise") << measurementRead(1) << hexBytes("77") + blockReply({2129, 5828, 4129, 101, 241, 65535})
                                      << MeasurementValues{measured(2129, {2129, 2}), measured(5828, {5828, 2}),
                                                           measured(4129, {41290, 0}), measured(101, {101, 0}),
                                                           measured(241, {241, 2}), measured(65535, {65535, 1})};
    QTest::newRow("two: the rest carried none") << measurementRead(1, 3, 0, 2) << blockReply({2534, 4512})
                                                << MeasurementValues{measured(2534, {2534, 2}), measured(4512, {4512, 2})};
    // The seventh register is parameter 0, no measurement.
    QTest::newRow("seven") << measurementRead(1, 3, 0, 7) << blockReply({1, 2, 3, 4, 5, 6, 10000})
                           << MeasurementValues{measured(1, {1, 2}), measured(2, {2, 2}), measured(3, {30, 0}),
                                                measured(4, {4, 0}), measured(5, {5, 2}), measured(6, {6, 1})};
}

void SensorOperationsTest::measurements()
{
    QFETCH(SensorRequest, request);
    QFETCH(QByteArray, reply);
    QFETCH(MeasurementValues, expected);
    const MeasurementValues got = measurementsIn(accepted(request.frame, reply), *request.firstRegister);
    for (std::size_t k = 0; k < got.size(); ++k) {
        QCOMPARE(got[k].has_value(), expected[k].has_value());
        if (!got[k])
            continue;
        QCOMPARE(got[k]->raw, expected[k]->raw);
        QCOMPARE(got[k]->value, expected[k]->value);
    }
    // The answer to the read of every parameter carries no measurement.
    const MeasurementValues none = measurementsIn(blockReply({1, 2, 3, 4, 5, 6}), kFirstParameterRegister);
    QVERIFY(std::none_of(none.begin(), none.end(), [](const auto& m) { return m.has_value(); }));
}

void SensorOperationsTest::parameters()
{
    // Seventeen registers: the last is no parameter.
    const SensorRequest request = parameterBlockRead(1);
    const QByteArray answer = accepted(
        request.frame, blockReply({10000, 1, 2, 3, 4, 5, 6, 65534, 8, 15000, 10, 11, 12, 13, 14, 15, 999}));
    const std::vector<ParameterValue> values = parametersIn(answer);
    QCOMPARE(int(values.size()), kParameterCount);
    QCOMPARE(values.front(), (ParameterValue{0, 10000}));
    QCOMPARE(values[7], (ParameterValue{7, 65534}));
    QCOMPARE(values.back(), (ParameterValue{15, 15}));
}

void SensorOperationsTest::oneParameter()
{
    const SensorRequest request = parameterRead(3, 9);
    QCOMPARE(parameterIn(accepted(request.frame, blockReply({15000}, 3)), 9), (ParameterValue{9, 15000}));
}

void SensorOperationsTest::address_data()
{
    QTest::addColumn<SensorRequest>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("address");
    QTest::newRow("FA 25 01 07") << addressQuery() << withCrc(hexBytes("FA 25 01 07")) << 7;
    QTest::newRow("07 25 02 07: from its own address") << addressQuery() << withCrc(hexBytes("07 25 02 07")) << 7;
    // A change confirmed by the standard echo names the new address in byte 5.
    QTest::newRow("change echo") << addressChange(1, 2) << hexBytes("01 06 0B 00 00 02 0A 2F") << 2;
}

void SensorOperationsTest::address()
{
    QFETCH(SensorRequest, request);
    QFETCH(QByteArray, reply);
    QFETCH(int, address);
    QCOMPARE(addressIn(accepted(request.frame, reply), request.frame), address);
}

void SensorOperationsTest::bounds()
{
    QVERIFY(!isNewAddress(0));
    QVERIFY(isNewAddress(1));
    QVERIFY(isNewAddress(35));
    QVERIFY(!isNewAddress(36));
    QVERIFY(isBusAddress(247));
    QVERIFY(!isBusAddress(248));
    QVERIFY(!isBusAddress(0));
    for (int baud : {4800, 9600, 14400, 19200})
        QVERIFY2(isSensorBaudRate(baud), qPrintable(QString::number(baud)));
    for (int baud : {0, 2400, 38400, 115200})
        QVERIFY2(!isSensorBaudRate(baud), qPrintable(QString::number(baud)));
}

QTEST_APPLESS_MAIN(SensorOperationsTest)
#include "tst_sensor_operations.moc"
