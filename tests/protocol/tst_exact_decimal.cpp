// Exact decimals: the text every machine-read format writes, their doubles,
// and moving them by powers of ten without losing a digit.
#include "protocol/exact_decimal.h"

#include <QTest>

Q_DECLARE_METATYPE(ExactDecimal)

// How QCOMPARE shows a value: its digits and decimals, "2130e-2".
char* toString(const ExactDecimal& value)
{
    return QTest::toString(QStringLiteral("%1e-%2").arg(value.digits).arg(value.decimals));
}

class TestExactDecimal : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void text_data();
    void text();
    void scaled_data();
    void scaled();
};

// A user's locale with a decimal comma must not reach a file another
// program reads.
void TestExactDecimal::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestExactDecimal::text_data()
{
    QTest::addColumn<ExactDecimal>("value");
    QTest::addColumn<QString>("expected");

    // Every decimal stays, trailing zeros too: they are the sensor's resolution.
    QTest::newRow("21.30") << ExactDecimal{2130, 2} << "21.30";
    QTest::newRow("1.0000") << ExactDecimal{10000, 4} << "1.0000";
    QTest::newRow("6.5535") << ExactDecimal{65535, 4} << "6.5535";
    QTest::newRow("0.05: a leading zero") << ExactDecimal{5, 2} << "0.05";
    QTest::newRow("-0.05: the sign before the zero") << ExactDecimal{-5, 2} << "-0.05";
    QTest::newRow("0.00") << ExactDecimal{0, 2} << "0.00";
    QTest::newRow("359.9") << ExactDecimal{3599, 1} << "359.9";
    QTest::newRow("41290: no point, no group separator") << ExactDecimal{41290, 0} << "41290";
    QTest::newRow("-1") << ExactDecimal{-1, 0} << "-1";
    QTest::newRow("0") << ExactDecimal{0, 0} << "0";
    QTest::newRow("past 32 bits") << ExactDecimal{1797266470205, 3} << "1797266470.205";
}

void TestExactDecimal::text()
{
    QFETCH(ExactDecimal, value);
    QFETCH(QString, expected);
    QCOMPARE(value.text(), expected);
    QCOMPARE(value.number(), expected.toDouble());
}

void TestExactDecimal::scaled_data()
{
    QTest::addColumn<ExactDecimal>("value");
    QTest::addColumn<int>("exponent");
    QTest::addColumn<ExactDecimal>("expected");

    QTest::newRow("percent to a ratio") << ExactDecimal{5828, 2} << -2 << ExactDecimal{5828, 4};
    QTest::newRow("a small percent to a ratio") << ExactDecimal{5, 2} << -2 << ExactDecimal{5, 4};
    QTest::newRow("kPa to Pa") << ExactDecimal{101, 0} << 3 << ExactDecimal{101000, 0};
    QTest::newRow("fewer decimals before zeros") << ExactDecimal{241, 2} << 1 << ExactDecimal{241, 1};
    QTest::newRow("decimals used up, then zeros") << ExactDecimal{15, 1} << 3 << ExactDecimal{1500, 0};
    QTest::newRow("by 1: unchanged") << ExactDecimal{2129, 2} << 0 << ExactDecimal{2129, 2};
    QTest::newRow("negative") << ExactDecimal{-5, 2} << 3 << ExactDecimal{-50, 0};
}

void TestExactDecimal::scaled()
{
    QFETCH(ExactDecimal, value);
    QFETCH(int, exponent);
    QFETCH(ExactDecimal, expected);
    QCOMPARE(value.scaled(exponent), expected);
}

QTEST_APPLESS_MAIN(TestExactDecimal)
#include "tst_exact_decimal.moc"
