#pragma once

#include "bridge/sensor_model.h"
#include "bus/bus_poller.h"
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

// What a poller tells of its bus beside the readings; `text`, when not
// empty, is a line for the log.
struct BusNotice {
    enum class Kind {
        LineDown,       // the line could not be opened, or failed: `text` says why
        LineUp,         // opened again after it was down
        RoundsSkipped,  // a round took so long that `skipped` rounds were skipped (said once a poller)
        RoundDone,      // the last round took `roundTime` and left the bus `state` (not for the log)
    };
    QString bus{};
    int generation = 0;
    Kind kind = Kind::LineDown;
    QString text{};
    std::chrono::milliseconds roundTime{0};
    BusState state = BusState::LineDown;
    std::int64_t skipped = 0;
};
