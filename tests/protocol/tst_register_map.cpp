#include "protocol/register_map.h"

#include <QSet>
#include <QTest>

#include <optional>

namespace {

const QLocale kC = QLocale::c();
const QLocale kGerman = QLocale(QLocale::German, QLocale::Germany);

bool measurementNamedAs(const QString& name)
{
    for (int index = 0; index < kMeasurementCount; ++index) {
        if (name == QString::fromUtf8(measurementEntry(index)->name))
            return true;
    }
    return false;
}

}  // namespace

Q_DECLARE_METATYPE(DisplayRule)

class TestRegisterMap : public QObject {
    Q_OBJECT

private slots:
    void tableShape();
    void parameterRules_data();
    void parameterRules();
    void lookupOutsideTheMap();
    void display_data();
    void display();
    void writeValue_data();
    void writeValue();
};

void TestRegisterMap::tableShape()
{
    const auto& map = registerMap();
    QCOMPARE(int(map.size()), 23);
    QSet<QString> names;
    for (int reg = 0; reg < kRegisterCount; ++reg) {
        const RegisterEntry& entry = map[static_cast<std::size_t>(reg)];
        QCOMPARE(entry.reg, reg);
        QCOMPARE(registerEntry(reg), &entry);
        const QString name = QString::fromUtf8(entry.name);
        if (reg < 6) {
            QCOMPARE(registerKind(reg), RegisterKind::Measurement);
            QCOMPARE(indexInKind(reg), reg);
            QCOMPARE(measurementEntry(reg), &entry);
            QVERIFY(entry.readOnly());
            QVERIFY(!name.contains(QLatin1Char('.')));
            // Named outside the window too: in SI symbols, and for Home Assistant.
            QVERIFY(*entry.unit && *entry.units.symbol && *entry.units.homeAssistant);
        } else if (reg < 22) {
            QCOMPARE(registerKind(reg), RegisterKind::Parameter);
            QCOMPARE(indexInKind(reg), reg - 6);
            QCOMPARE(parameterEntry(reg - 6), &entry);
            QCOMPARE(parameterNamed(name), &entry);
            // Every parameter calibrates a measurement: "temperature.offset".
            QVERIFY(name.contains(QLatin1Char('.')));
            QVERIFY(measurementNamedAs(name.section(QLatin1Char('.'), 0, 0)));
        } else {
            QCOMPARE(registerKind(reg), RegisterKind::Spare);
            QCOMPARE(entry.display, DisplayRule::NotShown);
            QVERIFY(entry.readOnly());
            QVERIFY(name.isEmpty());
        }
        if (reg >= 6)
            QVERIFY(!*entry.unit && !*entry.units.symbol && !*entry.units.homeAssistant && entry.units.baseExponent == 0);
        QVERIFY2(name.isEmpty() || !names.contains(name), qPrintable(name));
        names.insert(name);
    }
    QCOMPARE(parameterNamed(u"temperature"), nullptr);
    QCOMPARE(parameterNamed(u""), nullptr);
}

// A parameter shows the same whether it arrives alone or in the block read,
// so its rule by index must agree with the single-read rule list below.
void TestRegisterMap::parameterRules_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<DisplayRule>("display");
    QTest::addColumn<WriteRule>("write");

    const auto row = [](int index, DisplayRule display, WriteRule write) {
        QTest::addRow("index %d", index) << index << display << write;
    };
    using enum DisplayRule;
    using enum WriteRule;
    row(0, TenThousandths, NeverWritten);
    row(1, TenThousandths, TimesTenThousand);
    row(2, Signed, AsTyped);
    for (int index : {3, 4, 5, 6, 12, 13, 14, 15})
        row(index, Integer, AsTyped);
    for (int index : {7, 8, 10, 11})
        row(index, Signed, AsTyped);
    row(9, TenThousandths, TimesTenThousand);
}

void TestRegisterMap::parameterRules()
{
    QFETCH(int, index);
    QFETCH(DisplayRule, display);
    QFETCH(WriteRule, write);
    const RegisterEntry* entry = parameterEntry(index);
    QVERIFY(entry);
    QCOMPARE(entry->display, display);
    QCOMPARE(entry->write, write);
    QCOMPARE(entry->readOnly(), index == 0);
}

void TestRegisterMap::lookupOutsideTheMap()
{
    QCOMPARE(registerEntry(-1), nullptr);
    QCOMPARE(registerEntry(23), nullptr);
    QCOMPARE(parameterEntry(-1), nullptr);
    QCOMPARE(parameterEntry(16), nullptr);
    QCOMPARE(measurementEntry(-1), nullptr);
    QCOMPARE(measurementEntry(6), nullptr);
}

void TestRegisterMap::display_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<DisplayRule>("rule");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("expected");

    using enum DisplayRule;
    // The sign rule's threshold is 32768 and it subtracts 65535.
    QTest::newRow("signed 32768 stays") << kC << Signed << 32768 << "32768";
    QTest::newRow("signed 32769") << kC << Signed << 32769 << "-32766";
    QTest::newRow("signed 65534") << kC << Signed << 65534 << "-1";
    QTest::newRow("signed 65535") << kC << Signed << 65535 << "0";
    QTest::newRow("signed 0") << kC << Signed << 0 << "0";
    QTest::newRow("/10000 of 0") << kC << TenThousandths << 0 << "0.0000";
    QTest::newRow("/10000 of 10000") << kC << TenThousandths << 10000 << "1.0000";
    QTest::newRow("/10000 of 65535") << kC << TenThousandths << 65535 << "6.5535";
    QTest::newRow("/100 of 2534") << kC << Hundredths << 2534 << "25.34";
    QTest::newRow("/100 of 5") << kC << Hundredths << 5 << "0.05";
    QTest::newRow("/100 of 65535 is never negative") << kC << Hundredths << 65535 << "655.35";
    QTest::newRow("/10 of 3599") << kC << Tenths << 3599 << "359.9";
    QTest::newRow("x10 of 12345") << kC << TimesTen << 12345 << "123450";
    QTest::newRow("x10 of 65535") << kC << TimesTen << 65535 << "655350";
    QTest::newRow("integer 65535") << kC << Integer << 65535 << "65535";
    QTest::newRow("not shown") << kC << NotShown << 1234 << "";
    QTest::newRow("German: /100 of 2534") << kGerman << Hundredths << 2534 << "25,34";
    QTest::newRow("German: /10 of 3599") << kGerman << Tenths << 3599 << "359,9";
    QTest::newRow("German: /10000 of 65535") << kGerman << TenThousandths << 65535 << "6,5535";
    QTest::newRow("German: x10 of 12345, no group separator") << kGerman << TimesTen << 12345 << "123450";
    QTest::newRow("German: signed 32769") << kGerman << Signed << 32769 << "-32766";
}

void TestRegisterMap::display()
{
    QFETCH(QLocale, locale);
    QFETCH(DisplayRule, rule);
    QFETCH(int, value);
    QFETCH(QString, expected);
    QCOMPARE(displayText(rule, value, locale), expected);
    // The physical value, to its decimals, is the text the window shows.
    QLocale noGroups = locale;
    noGroups.setNumberOptions(QLocale::OmitGroupSeparator);
    if (rule != DisplayRule::NotShown)
        QCOMPARE(noGroups.toString(ruleExact(rule, value).number(), 'f', ruleDecimals(rule)), expected);
}

void TestRegisterMap::writeValue_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");  // -1: nothing may be sent

    const auto row = [](const QLocale& locale, int index, const char* text, int expected) {
        const char* localeName = locale == kC ? "C" : "German";
        QTest::addRow("%s: index %d \"%s\"", localeName, index, text)
            << locale << index << QString::fromUtf8(text) << expected;
    };
    row(kC, 3, "4000", 4000);
    row(kC, 0, "1", 1);  // converted as typed; only the window hides its button
    // Scale factors: the range test comes before the scaling.
    row(kC, 9, "1.5", 15000);
    row(kC, 9, "1.2345", 12345);
    row(kC, 9, "-1", 55535);
    row(kC, 9, "7", -1);
    row(kC, 9, "-7", -1);
    row(kC, 1, "6.5535", 65535);
    // Negatives are stored as value + 65535.
    row(kC, 7, "-1", 65534);
    row(kC, 7, "-2000", 63535);
    row(kC, 7, "-32767", 32768);
    row(kC, 7, "-65535", 0);
    row(kC, 7, "65535", 65535);
    row(kC, 7, "65536", -1);
    row(kC, 7, "-65536", -1);
    row(kC, 7, "65535.4", -1);
    // In single precision 65535.001 is 65535, so it passes the range test.
    row(kC, 7, "65535.001", 65535);
    row(kC, 7, "1e300", -1);
    // Halves go to the even neighbour.
    row(kC, 7, "2.5", 2);
    row(kC, 7, "3.5", 4);
    row(kC, 7, "0.5", 0);
    row(kC, 8, "-0.5", 65534);
    row(kC, 7, "abc", -1);
    row(kC, 7, "", -1);
    row(kC, 16, "1", -1);
    row(kC, -1, "1", -1);
    row(kGerman, 9, "1,5", 15000);
    row(kGerman, 9, "1.5", 15000);
    row(kGerman, 1, "6,5535", 65535);
    row(kGerman, 8, "-0,5", 65534);
    row(kGerman, 7, "1.000,5", -1);
}

void TestRegisterMap::writeValue()
{
    QFETCH(QLocale, locale);
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(int, expected);
    const std::optional<std::uint16_t> value = parameterWriteValue(text, index, locale);
    QCOMPARE(value ? int{*value} : -1, expected);
}

QTEST_APPLESS_MAIN(TestRegisterMap)
#include "tst_register_map.moc"
