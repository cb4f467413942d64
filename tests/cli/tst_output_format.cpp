// What each format prints, byte for byte, for one reading, parameters and
// an address.
#include "cli/output_format.h"
#include "protocol/time_text.h"
#include "support/reply_bytes.h"

#include <QTest>

namespace {

// 2026-12-13T10:00:00.000Z and its registers: 21.29 ℃, 58.28 %Rh, 41290 Lux,
// 101 kPa, 2.41 m/s, 279.2°.
Reading sampleReading()
{
    Reading reading;
    reading.address = 7;
    reading.time = std::chrono::system_clock::time_point{std::chrono::milliseconds{1797156000000}};
    reading.values = measurementsIn(blockReply({2129, 5828, 4129, 101, 241, 2792}));
    return reading;
}

}  // namespace

Q_DECLARE_METATYPE(OutputFormat)

class TestOutputFormat : public QObject {
    Q_OBJECT

private slots:
    void reading_data();
    void reading();
    void scanFinds_data();
    void scanFinds();
    void parameters_data();
    void parameters();
    void address_data();
    void address();
    void timeHasMilliseconds();
};

// Every reading carries its sensor's address; CSV prints the same columns
// for read and watch.
void TestOutputFormat::reading_data()
{
    QTest::addColumn<OutputFormat>("format");
    QTest::addColumn<bool>("watch");
    QTest::addColumn<QString>("printed");  // the header, then the reading

    const QString text = QStringLiteral("temperature                      21.29 ℃\n"
                                        "humidity                         58.28 %Rh\n"
                                        "illuminance                      41290 Lux\n"
                                        "pressure                           101 kPa\n"
                                        "wind_speed                        2.41 m/s\n"
                                        "wind_direction                   279.2 °\n\n");
    const QString heading = QStringLiteral("address                              7\n");
    QTest::newRow("text, read") << OutputFormat::Text << false << heading + text;
    QTest::newRow("text, watch") << OutputFormat::Text << true
                                 << heading + "time                        2026-12-13T10:00:00.000Z\n" + text;
    const QString csv = QStringLiteral("time,address,temperature,humidity,illuminance,pressure,wind_speed,wind_direction\n"
                                       "2026-12-13T10:00:00.000Z,7,21.29,58.28,41290,101,2.41,279.2\n");
    QTest::newRow("csv, read") << OutputFormat::Csv << false << csv;
    QTest::newRow("csv, watch") << OutputFormat::Csv << true << csv;
    const QString json = QStringLiteral("{\"time\":\"2026-12-13T10:00:00.000Z\",\"address\":7,\"temperature\":21.29,"
                                        "\"humidity\":58.28,\"illuminance\":41290,\"pressure\":101,\"wind_speed\":2.41,"
                                        "\"wind_direction\":279.2}\n");
    QTest::newRow("jsonl, read") << OutputFormat::Jsonl << false << json;
    QTest::newRow("jsonl, watch") << OutputFormat::Jsonl << true << json;
    const QString influx = QStringLiteral("tv4182e,address=7 temperature=21.29,humidity=58.28,illuminance=41290,"
                                          "pressure=101,wind_speed=2.41,wind_direction=279.2 1797156000000000000\n");
    QTest::newRow("influx, read") << OutputFormat::Influx << false << influx;
    QTest::newRow("influx, watch") << OutputFormat::Influx << true << influx;
}

void TestOutputFormat::reading()
{
    QFETCH(OutputFormat, format);
    QFETCH(bool, watch);
    QFETCH(QString, printed);
    const OutputFormatter formatter(format);
    QCOMPARE(formatter.readingsHeader() + formatter.reading(sampleReading(), watch), printed);
}

// A sensor the scan found: one line with its address, its baud when the
// line has one, and its six values.
void TestOutputFormat::scanFinds_data()
{
    QTest::addColumn<OutputFormat>("format");
    QTest::addColumn<int>("baud");  // 0: a line without a baud of its own
    QTest::addColumn<QString>("printed");

    const QString values = QStringLiteral("temperature 21.29 ℃, humidity 58.28 %Rh, illuminance 41290 Lux, pressure 101 kPa, "
                                          "wind_speed 2.41 m/s, wind_direction 279.2 °\n");
    QTest::newRow("text") << OutputFormat::Text << 4800 << "address 7, 4800 baud: " + values;
    QTest::newRow("text, no baud") << OutputFormat::Text << 0 << "address 7: " + values;
    QTest::newRow("csv") << OutputFormat::Csv << 4800
                         << "time,address,baud,temperature,humidity,illuminance,pressure,wind_speed,wind_direction\n"
                            "2026-12-13T10:00:00.000Z,7,4800,21.29,58.28,41290,101,2.41,279.2\n";
    QTest::newRow("csv, no baud") << OutputFormat::Csv << 0
                                  << "time,address,temperature,humidity,illuminance,pressure,wind_speed,wind_direction\n"
                                     "2026-12-13T10:00:00.000Z,7,21.29,58.28,41290,101,2.41,279.2\n";
    QTest::newRow("jsonl") << OutputFormat::Jsonl << 4800
                           << "{\"time\":\"2026-12-13T10:00:00.000Z\",\"address\":7,\"baud\":4800,\"temperature\":21.29,"
                              "\"humidity\":58.28,\"illuminance\":41290,\"pressure\":101,\"wind_speed\":2.41,"
                              "\"wind_direction\":279.2}\n";
    QTest::newRow("influx") << OutputFormat::Influx << 4800
                            << "tv4182e,address=7,baud=4800 temperature=21.29,humidity=58.28,illuminance=41290,"
                               "pressure=101,wind_speed=2.41,wind_direction=279.2 1797156000000000000\n";
}

void TestOutputFormat::scanFinds()
{
    QFETCH(OutputFormat, format);
    QFETCH(int, baud);
    QFETCH(QString, printed);
    const OutputFormatter formatter(format);
    const std::optional<int> lineBaud = baud ? std::optional<int>(baud) : std::nullopt;
    QCOMPARE(formatter.scanHeader(lineBaud.has_value()) + formatter.found(sampleReading(), lineBaud), printed);
}

void TestOutputFormat::parameters_data()
{
    QTest::addColumn<OutputFormat>("format");
    QTest::addColumn<QString>("printed");

    QTest::newRow("text") << OutputFormat::Text
                          << " 0 wind_speed.voltage           1.0000\n"
                             " 7 temperature.offset               -1\n"
                             " 9 illuminance.scale            1.5000\n"
                             "13 wind_direction.voltage_high      2000\n";
    QTest::newRow("csv") << OutputFormat::Csv
                         << "index,name,register,raw,value\n"
                            "0,wind_speed.voltage,6,10000,1.0000\n"
                            "7,temperature.offset,13,65534,-1\n"
                            "9,illuminance.scale,15,15000,1.5000\n"
                            "13,wind_direction.voltage_high,19,2000,2000\n";
    QTest::newRow("jsonl") << OutputFormat::Jsonl
                           << "{\"index\":0,\"name\":\"wind_speed.voltage\",\"register\":6,\"raw\":10000,\"value\":1.0000}\n"
                              "{\"index\":7,\"name\":\"temperature.offset\",\"register\":13,\"raw\":65534,\"value\":-1}\n"
                              "{\"index\":9,\"name\":\"illuminance.scale\",\"register\":15,\"raw\":15000,\"value\":1.5000}\n"
                              "{\"index\":13,\"name\":\"wind_direction.voltage_high\",\"register\":19,\"raw\":2000,"
                              "\"value\":2000}\n";
}

void TestOutputFormat::parameters()
{
    QFETCH(OutputFormat, format);
    QFETCH(QString, printed);
    const OutputFormatter formatter(format);
    QString lines = formatter.parametersHeader();
    for (const ParameterValue& value : {ParameterValue{0, 10000}, ParameterValue{7, 65534}, ParameterValue{9, 15000},
                                        ParameterValue{13, 2000}})
        lines += formatter.parameter(value);
    QCOMPARE(lines, printed);
}

void TestOutputFormat::address_data()
{
    QTest::addColumn<OutputFormat>("format");
    QTest::addColumn<QString>("printed");

    QTest::newRow("text") << OutputFormat::Text << "address                              9\n";
    QTest::newRow("csv") << OutputFormat::Csv << "address\n9\n";
    QTest::newRow("jsonl") << OutputFormat::Jsonl << "{\"address\":9}\n";
}

void TestOutputFormat::address()
{
    QFETCH(OutputFormat, format);
    QFETCH(QString, printed);
    const OutputFormatter formatter(format);
    QCOMPARE(formatter.addressHeader() + formatter.address(9), printed);
}

void TestOutputFormat::timeHasMilliseconds()
{
    using namespace std::chrono;
    QCOMPARE(utcTimeText(system_clock::time_point{milliseconds{1797156000007} + microseconds{999}}),
             QStringLiteral("2026-12-13T10:00:00.007Z"));
}

QTEST_GUILESS_MAIN(TestOutputFormat)
#include "tst_output_format.moc"
