#pragma once

#include "bridge/sensor_health.h"
#include "bridge/sensor_model.h"

#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

// Why a reading failed, as the metrics count it.
enum class FailureReason { Timeout, Damaged, Exception, LineNotQuiet, Port };
inline constexpr std::array<FailureReason, 5> kFailureReasons{FailureReason::Timeout, FailureReason::Damaged,
                                                              FailureReason::Exception, FailureReason::LineNotQuiet,
                                                              FailureReason::Port};

// One reading of one sensor, as a bus's poller hands it to the service.
struct PollOutcome {
    QString bus;
    int generation = 0;  // the poller's: outcomes of a poller stopped by a reload are dropped
    std::uint8_t address = 0;
    std::optional<SensorReading> reading;  // or why not:
    FailureReason reason = FailureReason::Timeout;
    QString failure;  // in English, for a log line
    Availability availability = Availability::Unknown;
    bool availabilityChanged = false;
};

// What a poller tells of its bus beside the readings: one line of the log each.
struct BusNotice {
    enum class Kind {
        LineDown,     // the line could not be opened, or failed: `text` says why
        LineUp,       // opened again after it was down
        RoundTooLong, // a round did not fit the period (said once a poller)
        RoundTime,    // how long the last round took (for the metrics, not the log)
    };
    QString bus;
    int generation = 0;
    Kind kind = Kind::LineDown;
    QString text;
    std::chrono::milliseconds roundTime{0};
};
