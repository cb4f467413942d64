#pragma once

#include "bridge/sensor_model.h"
#include "bus/sensor_health.h"
#include "bus/session_failure.h"

#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

// One reading of one sensor, as a bus's poller hands it to the service.
struct PollOutcome {
    QString bus{};
    int generation = 0;  // the poller's: outcomes of a poller stopped by a reload are dropped
    std::uint8_t address = 0;
    std::optional<SensorReading> reading{};  // or why not:
    FailureKind reason = FailureKind::Timeout;
    QString failure{};  // in English, for a log line
    Availability availability = Availability::Unknown;
    bool availabilityChanged = false;
};

// What a poller tells of its bus beside the readings: one line of the log each.
struct BusNotice {
    enum class Kind {
        LineDown,     // the line could not be opened, or failed: `text` says why
        LineUp,       // opened again after it was down
        RoundTooLong, // rounds were skipped: a round took longer than two periods (said once a poller)
        RoundTime,    // how long the last round took (for the metrics, not the log)
    };
    QString bus{};
    int generation = 0;
    Kind kind = Kind::LineDown;
    QString text;
    std::chrono::milliseconds roundTime{0};
};
