/*
 * Samples the drifting measurements every 3 seconds over two hours and checks, for each of the six
 * values, that every sample stays within a range and that the values together move by at least a
 * given spread.
 */
#include "drift_model.h"

#include <QTest>

class TestSimDrift : public QObject {
    Q_OBJECT

private slots:
    void staysPlausible_data();
    void staysPlausible();
};

void TestSimDrift::staysPlausible_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("lowest");
    QTest::addColumn<int>("highest");
    QTest::addColumn<int>("leastSpread");

    // Over two hours every measurement moves, and stays where the weather would.
    QTest::newRow("temperature, 0.01 degC") << 0 << 1500 << 2500 << 200;
    QTest::newRow("humidity, 0.01 %") << 1 << 2000 << 10000 << 500;
    QTest::newRow("illuminance, lux / 10") << 2 << 0 << 65535 << 1000;
    QTest::newRow("pressure, kPa") << 3 << 95 << 105 << 1;
    QTest::newRow("wind speed, 0.01 m/s") << 4 << 0 << 6000 << 100;
    QTest::newRow("wind direction, 0.1 deg") << 5 << 0 << 3599 << 900;
}

void TestSimDrift::staysPlausible()
{
    QFETCH(int, index);
    QFETCH(int, lowest);
    QFETCH(int, highest);
    QFETCH(int, leastSpread);

    // Starting from the two ends of a 16-bit register means the first sample replaces both.
    int seenLowest = 65535;
    int seenHighest = 0;
    // 0 to 7200 inclusive in steps of 3 s gives 2401 samples.
    for (int second = 0; second <= 7200; second += 3) {
        const int value = sim::driftingMeasurements(std::chrono::seconds{second})[static_cast<std::size_t>(index)];
        seenLowest = std::min(seenLowest, value);
        seenHighest = std::max(seenHighest, value);
    }
    QVERIFY2(seenLowest >= lowest, QByteArray::number(seenLowest));
    QVERIFY2(seenHighest <= highest, QByteArray::number(seenHighest));
    // A value that never moves, or moves too little, fails here even if it stays in range.
    QVERIFY2(seenHighest - seenLowest >= leastSpread, QByteArray::number(seenHighest - seenLowest));
}

QTEST_APPLESS_MAIN(TestSimDrift)
#include "tst_sim_drift.moc"
