// The window's checks of what the operator typed: from the texts to the
// request that goes out, or the reason it does not, in the order of the checks.
#include "device/sensor_operations.h"
#include "support/reply_bytes.h"
#include "ui/window_requests.h"

#include <QTest>

Q_DECLARE_METATYPE(RefusalReason)
Q_DECLARE_METATYPE(std::optional<RefusalReason>)

namespace {

QByteArray bytes(const SensorRequest& request)
{
    return frameBytes(request.frame);
}

}  // namespace

class WindowRequestsTest : public QObject {
    Q_OBJECT
private slots:
    void requestFields_data();
    void requestFields();
    void textsGiveTheDevicesRequests();
    void refusals_data();
    void refusals();
};

void WindowRequestsTest::requestFields_data()
{
    QTest::addColumn<QStringList>("texts");  // address, function, count, start
    QTest::addColumn<std::optional<RefusalReason>>("reason");  // none: accepted
    QTest::addColumn<QByteArray>("frame");
    using enum RefusalReason;
    const std::optional<RefusalReason> accepted;
    QTest::newRow("01 03 00 00 00 06 C5 C8") << QStringList{"1", "3", "6", "0"} << accepted << hexBytes("01 03 00 00 00 06 C5 C8");
    QTest::newRow("function 3.5 -> 4, count 7.9 -> 7") << QStringList{"1", "3.5", "7.9", "0"} << accepted
                                                      << hexBytes("01 04 00 00 00 07 B1 C8");
    QTest::newRow("address 300 goes out as 0") << QStringList{"300", "3", "6", "0"} << accepted << hexBytes("00 03 00 00 00 06 C4 19");
    QTest::newRow("all bad: the address is named") << QStringList{"x", "x", "x", "x"}
                                                    << std::optional(AddressNotANumber) << QByteArray();
    QTest::newRow("function") << QStringList{"1", "", "6", "0"} << std::optional(FunctionNotANumber) << QByteArray();
    QTest::newRow("count before start") << QStringList{"1", "3", "x", "x"} << std::optional(CountNotANumber) << QByteArray();
    QTest::newRow("start") << QStringList{"1", "3", "6", "x"} << std::optional(StartNotANumber) << QByteArray();
    QTest::newRow("count 8") << QStringList{"1", "3", "8", "0"} << std::optional(CountOutOfRange) << QByteArray();
}

void WindowRequestsTest::requestFields()
{
    QFETCH(QStringList, texts);
    QFETCH(std::optional<RefusalReason>, reason);
    QFETCH(QByteArray, frame);
    const OrRefusal<RequestFields> fields = testRequestFields({texts[0], texts[1], texts[2], texts[3]}, QLocale::c());
    if (!reason) {
        QVERIFY(std::holds_alternative<RequestFields>(fields));
        const RequestFields f = std::get<RequestFields>(fields);
        const SensorRequest request = measurementRead(f.address, f.function, f.start, f.count);
        QCOMPARE(bytes(request), frame);
        QCOMPARE(request.kind, RequestKind::BlockRead);
        QCOMPARE(request.receiveThreshold, 2 * frame[5] + 5);
        QCOMPARE(*request.firstRegister, 0);
    } else {
        QCOMPARE(std::get<Refusal>(fields).reason, *reason);
    }
}

void WindowRequestsTest::textsGiveTheDevicesRequests()
{
    const SensorRequest one = parameterRead("1", "3", 9, QLocale::c());
    QCOMPARE(bytes(one), hexBytes("01 03 00 0F 00 01 B4 09"));
    QCOMPARE(*one.parameterIndex, 9);
    // Texts that are no byte go out as 0.
    QCOMPARE(bytes(parameterRead("x", "300", 9, QLocale::c())), bytes(parameterRead("0", "0", 9, QLocale::c())));

    const auto write = parameterWrite("1.5", "1", 9, QLocale::c());
    QCOMPARE(bytes(std::get<SensorRequest>(write)), hexBytes("01 06 0A 0F 3A 98 A9 1B"));
    QCOMPARE(std::get<SensorRequest>(write).kind, RequestKind::ParameterWrite);

    const auto change = addressChange("1", "2", QLocale::c());
    QCOMPARE(bytes(std::get<SensorRequest>(change)), hexBytes("01 06 0B 00 00 02 0A 2F"));
}

void WindowRequestsTest::refusals_data()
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

void WindowRequestsTest::refusals()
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

QTEST_GUILESS_MAIN(WindowRequestsTest)
#include "tst_window_requests.moc"
