#include "cli/output_format.h"

#include "protocol/register_map.h"

#include <QStringList>

#include <cstdio>

namespace {

// Names in the first column, values right-aligned after them, then the unit.
constexpr int kNameWidth = 28;
constexpr int kValueWidth = 10;

QString measurementText(int reg, int raw)
{
    return displayText(registerEntry(reg)->display, raw, QLocale::c());
}

QString parameterText(const ParameterValue& value)
{
    return displayText(parameterEntry(value.index)->display, value.raw, QLocale::c());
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

QString utcTimeText(std::chrono::system_clock::time_point time)
{
    // By the calendar of <chrono> rather than QDateTime::toString, which costs
    // a third of all the work of a poll at 50 ms.
    using namespace std::chrono;
    const auto ms = floor<milliseconds>(time);
    const auto day = floor<days>(ms);
    const year_month_day date{day};
    const hh_mm_ss clock{ms - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(clock.hours().count()),
                  int(clock.minutes().count()), int(clock.seconds().count()), int(clock.subseconds().count()));
    return QString::fromLatin1(text);
}

QString jsonNumber(const QString& windowText)
{
    const qsizetype point = windowText.indexOf(QLatin1Char('.'));
    if (point < 0)
        return windowText;
    qsizetype end = windowText.size();
    while (end > point + 2 && windowText[end - 1] == QLatin1Char('0'))
        --end;
    return windowText.left(end);
}

OutputFormatter::OutputFormatter(OutputFormat format, int address)
    : m_format(format)
    , m_address(address)
{
}

QString OutputFormatter::readingsHeader(bool withTime) const
{
    if (m_format != OutputFormat::Csv)
        return {};
    QStringList columns;
    if (withTime)
        columns << QStringLiteral("time");
    for (const MeasurementName& measurement : measurementNames())
        columns << QString::fromUtf8(measurement.name);
    return columns.join(QLatin1Char(',')) + QLatin1Char('\n');
}

QString OutputFormatter::reading(const Reading& reading, bool withTime) const
{
    QString out;
    QStringList fields;
    switch (m_format) {
    case OutputFormat::Text:
        if (withTime)
            out += alignedLine(QStringLiteral("time"), utcTimeText(reading.time));
        for (const MeasurementName& m : measurementNames())
            out += alignedLine(QString::fromUtf8(m.name), measurementText(m.reg, reading.raw[std::size_t(m.reg)]),
                               QString::fromUtf8(m.unit));
        // A blank line between the readings of watch.
        return withTime ? out + QLatin1Char('\n') : out;
    case OutputFormat::Csv:
        if (withTime)
            fields << utcTimeText(reading.time);
        for (const MeasurementName& m : measurementNames())
            fields << measurementText(m.reg, reading.raw[std::size_t(m.reg)]);
        return fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    case OutputFormat::Jsonl:
        fields << jsonString(QStringLiteral("time")) + QLatin1Char(':') + jsonString(utcTimeText(reading.time));
        for (const MeasurementName& m : measurementNames())
            fields << jsonString(QString::fromUtf8(m.name)) + QLatin1Char(':')
                          + jsonNumber(measurementText(m.reg, reading.raw[std::size_t(m.reg)]));
        return QLatin1Char('{') + fields.join(QLatin1Char(',')) + QStringLiteral("}\n");
    case OutputFormat::Influx: {
        // Every field a float, so that the database keeps one type per field.
        for (const MeasurementName& m : measurementNames())
            fields << QString::fromUtf8(m.name) + QLatin1Char('=')
                          + jsonNumber(measurementText(m.reg, reading.raw[std::size_t(m.reg)]));
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(reading.time.time_since_epoch()).count();
        return QStringLiteral("tv4182e,address=%1 %2 %3\n").arg(m_address).arg(fields.join(QLatin1Char(','))).arg(ns);
    }
    }
    return out;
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
            .arg(jsonNumber(parameterText(value)));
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
