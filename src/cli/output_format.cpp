#include "cli/output_format.h"

#include "protocol/register_map.h"
#include "protocol/time_text.h"

#include <QStringList>

namespace {

// Names in the first column, values right-aligned after them, then the unit.
constexpr int kNameWidth = 28;
constexpr int kValueWidth = 10;

// The six measurements in register order, as the register map names them.
const std::array<const RegisterEntry*, kMeasurementCount>& measurements()
{
    static const std::array<const RegisterEntry*, kMeasurementCount> entries = [] {
        std::array<const RegisterEntry*, kMeasurementCount> all{};
        for (int index = 0; index < kMeasurementCount; ++index)
            all[std::size_t(index)] = measurementEntry(index);
        return all;
    }();
    return entries;
}

QString measurementText(const Reading& reading, const RegisterEntry* measurement)
{
    // A whole answer carries all six; a value it lacked would be empty.
    const std::optional<Measurement>& value = reading.values[std::size_t(measurement->reg)];
    return value ? value->value.text() : QString();
}

QString parameterText(const ParameterValue& value)
{
    return parameterEntry(value.index)->exact(value.raw).text();
}

QString alignedLine(const QString& name, const QString& value, const QString& unit = {})
{
    QString line = name.leftJustified(kNameWidth) + value.rightJustified(kValueWidth);
    if (!unit.isEmpty())
        line += QLatin1Char(' ') + unit;
    return line + QLatin1Char('\n');
}

QString jsonString(const QString& text)
{
    // Every text written is one of ours: names and times, with no quote or
    // backslash to escape.
    return QLatin1Char('"') + text + QLatin1Char('"');
}

}  // namespace

std::optional<OutputFormat> outputFormatNamed(const QString& name)
{
    if (name == QLatin1String("text"))
        return OutputFormat::Text;
    if (name == QLatin1String("csv"))
        return OutputFormat::Csv;
    if (name == QLatin1String("jsonl"))
        return OutputFormat::Jsonl;
    if (name == QLatin1String("influx"))
        return OutputFormat::Influx;
    return std::nullopt;
}

OutputFormatter::OutputFormatter(OutputFormat format)
    : m_format(format)
{
}

QString OutputFormatter::readingsHeader() const
{
    return scanHeader(false);
}

QString OutputFormatter::scanHeader(bool withBaud) const
{
    if (m_format != OutputFormat::Csv)
        return {};
    QStringList columns{QStringLiteral("time"), QStringLiteral("address")};
    if (withBaud)
        columns << QStringLiteral("baud");
    for (const RegisterEntry* measurement : measurements())
        columns << QString::fromUtf8(measurement->name);
    return columns.join(QLatin1Char(',')) + QLatin1Char('\n');
}

QString OutputFormatter::reading(const Reading& reading, bool withTime) const
{
    if (m_format != OutputFormat::Text)
        return readingLine(reading, std::nullopt);
    // A heading per sensor, and a blank line after each.
    QString out = alignedLine(QStringLiteral("address"), QString::number(reading.address));
    if (withTime)
        out += alignedLine(QStringLiteral("time"), utcTimeText(reading.time));
    for (const RegisterEntry* m : measurements())
        out += alignedLine(QString::fromUtf8(m->name), measurementText(reading, m), QString::fromUtf8(m->unit));
    return out + QLatin1Char('\n');
}

QString OutputFormatter::found(const Reading& reading, std::optional<int> baud) const
{
    if (m_format != OutputFormat::Text)
        return readingLine(reading, baud);
    QString out = QStringLiteral("address %1").arg(reading.address);
    if (baud)
        out += QStringLiteral(", %1 baud").arg(*baud);
    QChar separator = QLatin1Char(':');
    for (const RegisterEntry* m : measurements()) {
        out += separator + QLatin1Char(' ') + QLatin1String(m->name) + QLatin1Char(' ') + measurementText(reading, m)
               + QLatin1Char(' ') + QString::fromUtf8(m->unit);
        separator = QLatin1Char(',');
    }
    return out + QLatin1Char('\n');
}

QString OutputFormatter::readingLine(const Reading& reading, std::optional<int> baud) const
{
    // One string grown in place: watch formats a reading every period.
    QString out;
    out.reserve(256);
    switch (m_format) {
    case OutputFormat::Text:
        break;
    case OutputFormat::Csv:
        out += utcTimeText(reading.time) + QLatin1Char(',') + QString::number(reading.address);
        if (baud)
            out += QLatin1Char(',') + QString::number(*baud);
        for (const RegisterEntry* m : measurements())
            out += QLatin1Char(',') + measurementText(reading, m);
        break;
    case OutputFormat::Jsonl:
        out += QLatin1String("{\"time\":\"") + utcTimeText(reading.time) + QLatin1String("\",\"address\":")
               + QString::number(reading.address);
        if (baud)
            out += QLatin1String(",\"baud\":") + QString::number(*baud);
        for (const RegisterEntry* m : measurements())
            out += QLatin1String(",\"") + QLatin1String(m->name) + QLatin1String("\":")
                   + measurementText(reading, m);
        out += QLatin1Char('}');
        break;
    case OutputFormat::Influx: {
        // Every field a float, so that the database keeps one type per field.
        out += QLatin1String("tv4182e,address=") + QString::number(reading.address);
        if (baud)
            out += QLatin1String(",baud=") + QString::number(*baud);
        QChar separator = QLatin1Char(' ');
        for (const RegisterEntry* m : measurements()) {
            out += separator + QLatin1String(m->name) + QLatin1Char('=') + measurementText(reading, m);
            separator = QLatin1Char(',');
        }
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(reading.time.time_since_epoch()).count();
        out += QLatin1Char(' ') + QString::number(ns);
        break;
    }
    }
    return out + QLatin1Char('\n');
}

QString OutputFormatter::parametersHeader() const
{
    return m_format == OutputFormat::Csv ? QStringLiteral("index,name,register,raw,value\n") : QString();
}

QString OutputFormatter::parameter(const ParameterValue& value) const
{
    const QString name = parameterName(value.index);
    const int reg = parameterEntry(value.index)->reg;
    switch (m_format) {
    case OutputFormat::Text:
        return alignedLine(QStringLiteral("%1 %2").arg(value.index, 2).arg(name), parameterText(value));
    case OutputFormat::Csv:
        return QStringLiteral("%1,%2,%3,%4,%5\n").arg(value.index).arg(name).arg(reg).arg(value.raw).arg(parameterText(value));
    case OutputFormat::Jsonl:
        return QStringLiteral("{\"index\":%1,\"name\":%2,\"register\":%3,\"raw\":%4,\"value\":%5}\n")
            .arg(value.index)
            .arg(jsonString(name))
            .arg(reg)
            .arg(value.raw)
            .arg(parameterText(value));
    case OutputFormat::Influx:
        break;  // readings only; refused before anything is sent
    }
    return {};
}

QString OutputFormatter::addressHeader() const
{
    return m_format == OutputFormat::Csv ? QStringLiteral("address\n") : QString();
}

QString OutputFormatter::address(int address) const
{
    switch (m_format) {
    case OutputFormat::Text:
        return alignedLine(QStringLiteral("address"), QString::number(address));
    case OutputFormat::Csv:
        return QString::number(address) + QLatin1Char('\n');
    case OutputFormat::Jsonl:
        return QStringLiteral("{\"address\":%1}\n").arg(address);
    case OutputFormat::Influx:
        break;
    }
    return {};
}
