#include "bridge/sensor_registry.h"

#include <set>

std::vector<SensorRegistry::Key> SensorRegistry::track(const std::vector<BusSettings>& buses)
{
    std::set<Key> wanted;
    for (const BusSettings& bus : buses) {
        for (const std::uint8_t address : bus.addresses) {
            wanted.insert({bus.name, address});
            m_sensors.try_emplace({bus.name, address});
        }
    }
    std::vector<Key> forgotten;
    for (auto it = m_sensors.begin(); it != m_sensors.end();) {
        if (wanted.contains(it->first)) {
            ++it;
            continue;
        }
        forgotten.push_back(it->first);
        it = m_sensors.erase(it);
    }
    for (auto it = m_roundTimes.begin(); it != m_roundTimes.end();) {
        const bool busKept = std::any_of(buses.begin(), buses.end(), [&](const BusSettings& b) { return b.name == it->first; });
        it = busKept ? std::next(it) : m_roundTimes.erase(it);
    }
    return forgotten;
}

void SensorRegistry::record(const PollOutcome& outcome)
{
    const auto it = m_sensors.find({outcome.bus, outcome.address});
    if (it == m_sensors.end())
        return;
    SensorRecord& sensor = it->second;
    ++sensor.requests;
    sensor.availability = outcome.availability;
    if (outcome.reading) {
        sensor.last = outcome.reading;
        sensor.lastSuccess = outcome.reading->time;
    } else {
        ++sensor.failures[std::size_t(outcome.reason)];
        // An offline sensor's values are dropped, not repeated.
        if (outcome.availability == Availability::Offline)
            sensor.last.reset();
    }
}

std::map<std::uint8_t, Availability> SensorRegistry::availabilities(const QString& bus) const
{
    std::map<std::uint8_t, Availability> known;
    for (const auto& [key, sensor] : m_sensors) {
        if (key.first == bus)
            known[key.second] = sensor.availability;
    }
    return known;
}
