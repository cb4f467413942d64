// One reading, one number text: the command-line tool's JSON lines, CSV and
// line protocol and the bridge's state message write each value alike, with
// every decimal the window shows.
#include "bridge/mqtt_messages.h"
#include "cli/output_format.h"
#include "protocol/register_map.h"
#include "support/reply_bytes.h"

#include <QJsonDocument>
#include <QMap>
#include <QRegularExpression>
#include <QTest>

namespace {

using Registers = std::array<int, kMeasurementCount>;
using Texts = QMap<QString, QString>;  // a value's text by the measurement's name

// The members of a JSON object that are numbers, as written.
Texts jsonNumbers(const QString& line)
{
    static const QRegularExpression member(QStringLiteral("\"([a-z_]+)\":(-?[0-9][^,}]*)"));
    Texts texts;
    for (const QRegularExpressionMatch& match : member.globalMatch(line))
        texts.insert(match.captured(1), match.captured(2));
    return texts;
}

Texts csvColumns(const QString& lines)
{
    const QStringList rows = lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (rows.size() != 2)
        return {};
    const QStringList names = rows[0].split(QLatin1Char(','));
    const QStringList values = rows[1].split(QLatin1Char(','));
    Texts texts;
    for (qsizetype i = 0; i < names.size() && i < values.size(); ++i)
        texts.insert(names[i], values[i]);
    return texts;
}

// The field set of one line: between the tags and the timestamp.
Texts influxFields(const QString& line)
{
    Texts texts;
    for (const QString& field : line.section(QLatin1Char(' '), 1, 1).split(QLatin1Char(',')))
        texts.insert(field.section(QLatin1Char('='), 0, 0), field.section(QLatin1Char('='), 1));
    return texts;
}

}  // namespace

class TestNumbersInEveryFormat : public QObject {
    Q_OBJECT

private slots:
    void sameTextEverywhere_data();
    void sameTextEverywhere();
};

void TestNumbersInEveryFormat::sameTextEverywhere_data()
{
    QTest::addColumn<Registers>("registers");
    QTest::addColumn<QStringList>("expected");  // in register order

    QTest::newRow("trailing zeros stay") << Registers{2130, 5800, 4129, 101, 5, 2790}
                                         << QStringList{"21.30", "58.00", "41290", "101", "0.05", "279.0"};
    QTest::newRow("zeros") << Registers{0, 0, 0, 0, 0, 0}
                           << QStringList{"0.00", "0.00", "0", "0", "0.00", "0.0"};
    // Measurements are never signed: what a signed register would read as a
    // negative number is a large one.
    QTest::newRow("negative if signed") << Registers{65535, 32769, 65535, 65535, 65535, 65535}
                                        << QStringList{"655.35", "327.69", "655350", "65535", "655.35", "6553.5"};
    QTest::newRow("bright, wind from just west of north") << Registers{2129, 5828, 12000, 1013, 241, 3599}
                                                          << QStringList{"21.29", "58.28", "120000", "1013", "2.41", "359.9"};
}

void TestNumbersInEveryFormat::sameTextEverywhere()
{
    QFETCH(Registers, registers);
    QFETCH(QStringList, expected);
    const MeasurementValues measurements =
        measurementsIn(blockReply({registers[0], registers[1], registers[2], registers[3], registers[4], registers[5]}));
    const auto time = std::chrono::system_clock::time_point(std::chrono::milliseconds(1797156000000));
    const Reading reading{7, time, measurements};

    const QString jsonl = OutputFormatter(OutputFormat::Jsonl).reading(reading, true);
    const OutputFormatter csv(OutputFormat::Csv);
    const QString influx = OutputFormatter(OutputFormat::Influx).reading(reading, true);
    const QByteArray state = statePayload(QStringLiteral("mast"), 7, SensorReading{time, physicalValuesOf(measurements)});
    // Both JSON texts are JSON.
    for (const QByteArray& json : {jsonl.toUtf8(), state}) {
        QJsonParseError error{};
        QJsonDocument::fromJson(json, &error);
        QVERIFY2(error.error == QJsonParseError::NoError, json.constData());
    }

    const std::pair<const char*, Texts> formats[] = {
        {"jsonl", jsonNumbers(jsonl)},
        {"csv", csvColumns(csv.readingsHeader() + csv.reading(reading, true))},
        {"influx", influxFields(influx)},
        {"state", jsonNumbers(QString::fromUtf8(state))},
    };
    for (int index = 0; index < kMeasurementCount; ++index) {
        const QString name = QString::fromUtf8(measurementEntry(index)->name);
        // Named in the comparison, so that a failure says which format wrote what.
        for (const auto& [format, texts] : formats) {
            const QString where = QStringLiteral("%1 in %2: ").arg(name, QLatin1String(format));
            QCOMPARE(where + texts.value(name, QStringLiteral("(none)")), where + expected[index]);
        }
    }
}

QTEST_GUILESS_MAIN(TestNumbersInEveryFormat)
#include "tst_numbers_in_every_format.moc"
