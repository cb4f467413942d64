// Several virtual sensors on one line: who hears a request at the line's
// baud, and what the line carries when several answer at once.
#include "sensor_bus.h"
#include "sim_test_bytes.h"

#include "protocol/crc16.h"

#include <QTest>

namespace {

// Address 3 at 9600 and address 7 at 4800, each with its own temperature.
sim::SensorBus twoSensors()
{
    sim::SensorBus bus;
    bus.add(3, 9600);
    bus.add(7, 4800);
    bus.members()[0].sensor.registers().setMeasurements({2534, 0, 0, 0, 0, 0});
    bus.members()[1].sensor.registers().setMeasurements({1000, 0, 0, 0, 0, 0});
    return bus;
}

}  // namespace

class TestSimBus : public QObject {
    Q_OBJECT

private slots:
    void whoAnswers_data();
    void whoAnswers();
    void answersAtOnceCollide();
    void builtFromTheOptions();
};

void TestSimBus::whoAnswers_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("lineBaud");  // 0: no baud, as behind a gateway
    QTest::addColumn<QByteArray>("line");  // "" for silence

    const QByteArray read3 = withCrc("03 03 00 00 00 01");
    const QByteArray read7 = withCrc("07 03 00 00 00 01");
    QTest::newRow("03 at 9600, its baud") << read3 << 9600 << withCrc("03 03 02 09 E6");
    QTest::newRow("03 at 4800: it hears noise") << read3 << 4800 << QByteArray();
    QTest::newRow("07 at 4800, its baud") << read7 << 4800 << withCrc("07 03 02 03 E8");
    QTest::newRow("07 at 9600: it hears noise") << read7 << 9600 << QByteArray();
    QTest::newRow("07 at 19200, nobody's baud") << read7 << 19200 << QByteArray();
    QTest::newRow("05, nobody's address") << withCrc("05 03 00 00 00 01") << 9600 << QByteArray();
    QTest::newRow("07 through a gateway: every sensor hears") << read7 << 0 << withCrc("07 03 02 03 E8");
    QTest::newRow("address query at 4800: one answers, whole") << QByteArray("FA 25 02 00 00 01 99 FE") << 4800
                                                               << withCrc("FA 25 01 07");
}

void TestSimBus::whoAnswers()
{
    QFETCH(QByteArray, request);
    QFETCH(int, lineBaud);
    QFETCH(QByteArray, line);

    sim::SensorBus bus = twoSensors();
    const std::optional<std::vector<std::uint8_t>> reply =
        bus.handleRequest(bytesOf(request.constData()), lineBaud ? std::optional<int>(lineBaud) : std::nullopt);
    QCOMPARE(reply ? hexOf(*reply) : QByteArray(), line);
}

// Both hear the address query at one baud and answer together: the line
// carries something from 250 whose CRC fails.
void TestSimBus::answersAtOnceCollide()
{
    sim::SensorBus bus;
    bus.add(3, 9600);
    bus.add(7, 9600);
    const std::optional<std::vector<std::uint8_t>> line = bus.handleRequest(bytesOf("FA 25 02 00 00 01 99 FE"), 9600);
    QVERIFY(line);
    QCOMPARE(line->size(), std::size_t(6));
    QCOMPARE(hexOf(*line).left(8), QByteArray("FA 25 01"));
    QVERIFY2(!crcChecks(*line), hexOf(*line).constData());
}

// --address at --baud, then each --sensor, all refusing alike.
void TestSimBus::builtFromTheOptions()
{
    sim::SimOptions options;
    options.address = 2;
    options.baud = 19200;
    options.moreSensors = {{9, std::nullopt}, {4, 4800}};
    options.exceptionCode = 6;
    sim::SensorBus bus(options);
    QCOMPARE(bus.members().size(), std::size_t(3));
    QCOMPARE(bus.members()[1].baud, 19200);
    QCOMPARE(bus.members()[2].baud, 4800);
    const std::optional<std::vector<std::uint8_t>> line = bus.handleRequest(bytesOf(withCrc("04 03 00 00 00 01").constData()), 4800);
    QCOMPARE(line ? hexOf(*line) : QByteArray(), withCrc("04 83 06"));
}

QTEST_GUILESS_MAIN(TestSimBus)
#include "tst_sim_bus.moc"
