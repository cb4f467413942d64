#pragma once

#include "bus/sensor_session.h"

#include <QString>

#include <chrono>
#include <optional>

enum class OutputFormat { Text, Csv, Jsonl, Influx };

std::optional<OutputFormat> outputFormatNamed(const QString& name);

// The lines a command prints, each ended by a newline. Every format writes
// a value as the window shows it, with a point and all its decimals
// (ExactDecimal::text): 21.30, 41290, 1.0000. Nothing here touches a port or
// a clock.
class OutputFormatter {
public:
    explicit OutputFormatter(OutputFormat format);

    // Before the first reading: the CSV header, the same for read and watch.
    QString readingsHeader() const;
    // One sensor's reading, with its address; `withTime` adds the time to
    // the text format (watch), which the others always carry.
    QString reading(const Reading& reading, bool withTime) const;

    // scan: one line per sensor found, with its baud when the line has one.
    QString scanHeader(bool withBaud) const;
    QString found(const Reading& reading, std::optional<int> baud) const;

    QString parametersHeader() const;
    QString parameter(const ParameterValue& value) const;

    QString addressHeader() const;
    QString address(int address) const;

private:
    // The reading as one line of CSV, JSON or line protocol.
    QString readingLine(const Reading& reading, std::optional<int> baud) const;

    OutputFormat m_format;
};
