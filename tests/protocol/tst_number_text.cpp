#include "protocol/number_text.h"

#include <QTest>

#include <optional>

// Every row names its locale: the C locale, or German for a decimal comma
// and a point as the group separator.
namespace {

const QLocale kC = QLocale::c();
const QLocale kGerman = QLocale(QLocale::German, QLocale::Germany);

int byteOrMinusOne(std::optional<std::uint8_t> byte)
{
    return byte ? int{*byte} : -1;
}

}  // namespace

class TestNumberText : public QObject {
    Q_OBJECT

private slots:
    void readNumberAccepts_data();
    void readNumberAccepts();
    void readNumberRejects_data();
    void readNumberRejects();
    void rounding_data();
    void rounding();
    void bytes_data();
    void bytes();
    void fixedPoint_data();
    void fixedPoint();
    void integers_data();
    void integers();
};

void TestNumberText::readNumberAccepts_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    QTest::newRow("C: whole number") << kC << "12" << 12.0;
    QTest::newRow("C: blanks around") << kC << "  2.5 " << 2.5;
    QTest::newRow("C: plus sign") << kC << "+3" << 3.0;
    QTest::newRow("C: minus sign") << kC << "-0.5" << -0.5;
    QTest::newRow("C: exponent") << kC << "1e3" << 1000.0;
    QTest::newRow("C: negative exponent") << kC << "1.5E-1" << 0.15;
    QTest::newRow("German: decimal comma") << kGerman << "2,5" << 2.5;
    QTest::newRow("German: decimal point too") << kGerman << "2.5" << 2.5;
    QTest::newRow("German: point with three digits is still a decimal point")
        << kGerman << "1.000" << 1.0;
    QTest::newRow("German: comma and exponent") << kGerman << "-1,5e2" << -150.0;
}

void TestNumberText::readNumberAccepts()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(double, expected);
    const auto value = readNumber(text, locale);
    QVERIFY(value.has_value());
    QCOMPARE(*value, expected);
    QVERIFY(readsAsNumber(text, locale));
}

void TestNumberText::readNumberRejects_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");

    const auto both = [](const char* name, const QString& text) {
        QTest::newRow(qPrintable(QStringLiteral("C: ") + QLatin1String(name))) << kC << text;
        QTest::newRow(qPrintable(QStringLiteral("German: ") + QLatin1String(name))) << kGerman << text;
    };
    both("empty", "");
    both("blanks only", "   ");
    both("letters", "abc");
    both("trailing letters", "12abc");
    both("two points", "1.2.3");
    both("hex", "0x10");
    both("infinity", "inf");
    both("not a number", "nan");
    both("overflow", "1e400");
    both("inner blank", "1 000");
    QTest::newRow("C: group separator") << kC << "1,000";
    QTest::newRow("German: group separator") << kGerman << "1.000,5";
}

void TestNumberText::readNumberRejects()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QVERIFY(!readNumber(text, locale).has_value());
    QVERIFY(!readsAsNumber(text, locale));
}

void TestNumberText::rounding_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("whole");
    QTest::addColumn<double>("nearest");

    QTest::newRow("2.9") << 2.9 << 2.0 << 3.0;
    QTest::newRow("2.5 goes to even 2") << 2.5 << 2.0 << 2.0;
    QTest::newRow("3.5 goes to even 4") << 3.5 << 3.0 << 4.0;
    QTest::newRow("0.5 goes to even 0") << 0.5 << 0.0 << 0.0;
    QTest::newRow("-0.5") << -0.5 << -1.0 << 0.0;
    QTest::newRow("-1.5 goes to even -2") << -1.5 << -2.0 << -2.0;
    QTest::newRow("2.4") << 2.4 << 2.0 << 2.0;
    QTest::newRow("255.9") << 255.9 << 255.0 << 256.0;
    QTest::newRow("65534.5 goes to even 65534") << 65534.5 << 65534.0 << 65534.0;
}

void TestNumberText::rounding()
{
    QFETCH(double, value);
    QFETCH(double, whole);
    QFETCH(double, nearest);
    QCOMPARE(wholePart(value), whole);
    QCOMPARE(nearestEven(value), nearest);
}

void TestNumberText::bytes_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("wholeByte");    // -1: no byte
    QTest::addColumn<int>("nearestByte");  // -1: no byte

    QTest::newRow("C: 3.5") << kC << "3.5" << 3 << 4;
    QTest::newRow("C: 2.5") << kC << "2.5" << 2 << 2;
    QTest::newRow("C: 255.9") << kC << "255.9" << 255 << -1;
    QTest::newRow("C: 0") << kC << "0" << 0 << 0;
    QTest::newRow("C: 300") << kC << "300" << -1 << -1;
    QTest::newRow("C: -1") << kC << "-1" << -1 << -1;
    QTest::newRow("C: -0.5") << kC << "-0.5" << -1 << 0;
    QTest::newRow("C: letters") << kC << "abc" << -1 << -1;
    QTest::newRow("C: empty") << kC << "" << -1 << -1;
    QTest::newRow("German: 3,5") << kGerman << "3,5" << 3 << 4;
    QTest::newRow("German: 255,9") << kGerman << "255,9" << 255 << -1;
}

void TestNumberText::bytes()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(int, wholeByte);
    QFETCH(int, nearestByte);
    QCOMPARE(byteOrMinusOne(byteFromWholePart(text, locale)), wholeByte);
    QCOMPARE(byteOrMinusOne(byteFromNearest(text, locale)), nearestByte);
}

void TestNumberText::fixedPoint_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");

    QTest::newRow("C: 2534 / 100") << kC << qint64{2534} << 2 << "25.34";
    QTest::newRow("C: 5 / 100") << kC << qint64{5} << 2 << "0.05";
    QTest::newRow("C: 65535 / 100") << kC << qint64{65535} << 2 << "655.35";
    QTest::newRow("C: 3599 / 10") << kC << qint64{3599} << 1 << "359.9";
    QTest::newRow("C: 0 / 10000") << kC << qint64{0} << 4 << "0.0000";
    QTest::newRow("C: 10000 / 10000") << kC << qint64{10000} << 4 << "1.0000";
    QTest::newRow("C: 65535 / 10000") << kC << qint64{65535} << 4 << "6.5535";
    QTest::newRow("C: -5 / 100") << kC << qint64{-5} << 2 << "-0.05";
    QTest::newRow("C: no decimals") << kC << qint64{42} << 0 << "42";
    QTest::newRow("C: no group separator") << kC << qint64{123456789} << 2 << "1234567.89";
    QTest::newRow("German: 2534 / 100") << kGerman << qint64{2534} << 2 << "25,34";
    QTest::newRow("German: 3599 / 10") << kGerman << qint64{3599} << 1 << "359,9";
    QTest::newRow("German: 65535 / 10000") << kGerman << qint64{65535} << 4 << "6,5535";
    QTest::newRow("German: no group separator") << kGerman << qint64{123456789} << 2 << "1234567,89";
}

void TestNumberText::fixedPoint()
{
    QFETCH(QLocale, locale);
    QFETCH(qint64, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QCOMPARE(fixedPointText(value, decimals, locale), expected);
}

void TestNumberText::integers_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("0") << qint64{0} << "0";
    QTest::newRow("123450") << qint64{123450} << "123450";
    QTest::newRow("-32766") << qint64{-32766} << "-32766";
}

void TestNumberText::integers()
{
    QFETCH(qint64, value);
    QFETCH(QString, expected);
    QCOMPARE(integerText(value), expected);
}

QTEST_APPLESS_MAIN(TestNumberText)
#include "tst_number_text.moc"
