#pragma once

#include "bridge/bridge_config.h"
#include "bridge/poll_outcome.h"

#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// What the service knows of each sensor, from the readings the pollers
// handed over: for the metrics, and for what MQTT must say again after a
// reconnect. Lives in the service's thread.
struct SensorRecord {
    Availability availability = Availability::Unknown;
    std::optional<SensorReading> last;  // kept while the sensor is not offline
    std::uint64_t requests = 0;
    std::array<std::uint64_t, kFailureKinds.size()> failures{};
    std::optional<std::chrono::system_clock::time_point> lastSuccess;
    std::optional<FailureKind> lastFailure;  // why its last failed reading failed
};

// What the service knows of each bus, from its poller's rounds.
struct BusRecord {
    std::optional<BusState> state;  // none before its first round
    std::chrono::milliseconds roundTime{0};
    std::uint64_t roundsSkipped = 0;
};

class SensorRegistry {
public:
    using Key = std::pair<QString, std::uint8_t>;  // bus, address

    // Keeps the sensors and buses of `buses` (new ones unknown, with no
    // reading) and forgets the others; returns the buses forgotten.
    std::vector<QString> track(const std::vector<BusSettings>& buses);
    // Each returns whether what Home Assistant is told changed: the sensor's
    // last failure, the bus's state.
    bool record(const PollOutcome& outcome);
    bool roundDone(const QString& bus, std::chrono::milliseconds took, BusState state);
    void roundsSkipped(const QString& bus, std::int64_t skipped);

    const std::map<Key, SensorRecord>& sensors() const { return m_sensors; }
    const std::map<QString, BusRecord>& buses() const { return m_buses; }
    // What is known of the sensors of a bus, for its poller after a reload.
    std::map<std::uint8_t, Availability> availabilities(const QString& bus) const;

private:
    std::map<Key, SensorRecord> m_sensors;
    std::map<QString, BusRecord> m_buses;
};
