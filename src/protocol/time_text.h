#pragma once

#include <QString>

#include <chrono>

// A moment as UTC in ISO 8601 with milliseconds, "2026-12-14T05:01:02.345Z":
// the time of a reading, as every English face writes it (CSV, JSON lines,
// the trace, MQTT states).
QString utcTimeText(std::chrono::system_clock::time_point time);
