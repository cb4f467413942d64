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
};

class SensorRegistry {
public:
    using Key = std::pair<QString, std::uint8_t>;  // bus, address

    // Keeps the sensors of `buses` (new ones unknown, with no reading) and
    // forgets the others; returns those forgotten.
    std::vector<Key> track(const std::vector<BusSettings>& buses);
    void record(const PollOutcome& outcome);
    void roundTook(const QString& bus, std::chrono::milliseconds took) { m_roundTimes[bus] = took; }

    const std::map<Key, SensorRecord>& sensors() const { return m_sensors; }
    const std::map<QString, std::chrono::milliseconds>& roundTimes() const { return m_roundTimes; }
    // What is known of the sensors of a bus, for its poller after a reload.
    std::map<std::uint8_t, Availability> availabilities(const QString& bus) const;

private:
    std::map<Key, SensorRecord> m_sensors;
    std::map<QString, std::chrono::milliseconds> m_roundTimes;
};
