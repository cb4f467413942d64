// The values `set` takes: only those that read back as written, by the write
// rule and the sign rule together.
#include "device/settable_value.h"
#include "protocol/number_text.h"
#include "protocol/register_map.h"

#include <QTest>

#include <cmath>

Q_DECLARE_METATYPE(SettableReason)

class TestSettableValue : public QObject {
    Q_OBJECT
private slots:
    void values_data();
    void values();
    void everyParametersRangeEnds();
};

void TestSettableValue::values_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<SettableReason>("reason");
    QTest::addColumn<int>("registerValue");  // -1: none

    using enum SettableReason;
    // temperature.offset (7), signed.
    QTest::newRow("offset 0") << 7 << "0" << Settable << 0;
    QTest::newRow("offset -1") << 7 << "-1" << Settable << 65534;
    QTest::newRow("offset -32766") << 7 << "-32766" << Settable << 32769;
    QTest::newRow("offset 32768") << 7 << "32768" << Settable << 32768;
    QTest::newRow("offset 65535 reads back 0") << 7 << "65535" << OutOfRange << 65535;
    QTest::newRow("offset -32767 reads back 32768") << 7 << "-32767" << OutOfRange << 32768;
    QTest::newRow("offset 32769 reads back -32766") << 7 << "32769" << OutOfRange << 32769;
    QTest::newRow("offset -65535 reads back 0") << 7 << "-65535" << OutOfRange << 0;
    QTest::newRow("offset -1.5 reads back -1") << 7 << "-1.5" << OutOfRange << 65534;
    QTest::newRow("offset 65536: no register value") << 7 << "65536" << OutOfRange << -1;
    // wind_direction.range_high (15), unsigned.
    QTest::newRow("unsigned 65535") << 15 << "65535" << Settable << 65535;
    QTest::newRow("unsigned 3600.5 to even") << 15 << "3600.5" << Settable << 3600;
    QTest::newRow("unsigned -1 reads back 65534") << 15 << "-1" << OutOfRange << 65534;
    QTest::newRow("unsigned -0.4 reads back 65535") << 15 << "-0.4" << OutOfRange << 65535;
    // illuminance.scale (9), x10000.
    QTest::newRow("scale 6.5535") << 9 << "6.5535" << Settable << 65535;
    QTest::newRow("scale 1.5") << 9 << "1.5" << Settable << 15000;
    QTest::newRow("scale 0") << 9 << "0" << Settable << 0;
    QTest::newRow("scale -0.0001 reads back 6.5534") << 9 << "-0.0001" << OutOfRange << 65534;
    QTest::newRow("scale 7: no register value") << 9 << "7" << OutOfRange << -1;
    // The rest.
    QTest::newRow("read only") << 0 << "1" << ReadOnly << -1;
    QTest::newRow("not a number") << 7 << "1x" << NotANumber << -1;
}

void TestSettableValue::values()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(SettableReason, reason);
    QFETCH(int, registerValue);

    const SettableValue value = settableValue(text, index, QLocale::c());
    QCOMPARE(value.reason, reason);
    QCOMPARE(value.registerValue ? int(*value.registerValue) : -1, registerValue);
    // A settable value reads back as the typed one, in the parameter's decimals.
    if (reason == SettableReason::Settable) {
        const RegisterEntry* entry = parameterEntry(index);
        QCOMPARE(displayText(entry->display, *value.registerValue, QLocale::c()).toDouble(),
                 nearestEven(text.toDouble() * std::pow(10, settableRange(index)->decimals))
                     / std::pow(10, settableRange(index)->decimals));
    }
}

// Every written parameter takes both ends of its range and refuses one step
// past either; the read-only one has no range.
void TestSettableValue::everyParametersRangeEnds()
{
    for (int index = 0; index < kParameterCount; ++index) {
        const std::optional<SettableRange> range = settableRange(index);
        QCOMPARE(range.has_value(), parameterEntry(index)->write != WriteRule::NeverWritten);
        if (!range)
            continue;
        const double step = std::pow(10.0, -range->decimals);
        const auto reasonOf = [&](double number) {
            return settableValue(QString::number(number, 'f', range->decimals), index, QLocale::c()).reason;
        };
        QVERIFY2(reasonOf(range->lowest) == SettableReason::Settable, qPrintable(QString::number(index)));
        QVERIFY2(reasonOf(range->highest) == SettableReason::Settable, qPrintable(QString::number(index)));
        QVERIFY2(reasonOf(range->lowest - step) == SettableReason::OutOfRange, qPrintable(QString::number(index)));
        QVERIFY2(reasonOf(range->highest + step) == SettableReason::OutOfRange, qPrintable(QString::number(index)));
    }
}

QTEST_GUILESS_MAIN(TestSettableValue)
#include "tst_settable_value.moc"
