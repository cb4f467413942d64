#pragma once

#include <QString>

#include <chrono>
#include <optional>

// A duration as a configuration file writes it: whole numbers each with a
// unit, ms, s, m or h, as Prometheus and Go write them ("500ms", "10s",
// "1m30s"). Nothing for any other text, a zero or an overflow.
std::optional<std::chrono::milliseconds> positiveDuration(const QString& text);

// "500 ms", "10 s", "1.5 s", "2 min": how a log line says a duration.
QString durationText(std::chrono::milliseconds duration);
