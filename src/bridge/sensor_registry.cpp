#include "bridge/sensor_registry.h"

#include <set>
#include <utility>

std::vector<QString> SensorRegistry::track(const std::vector<BusSettings>& buses)
{
    std::set<Key> wanted;
    std::set<QString> busesWanted;
    for (const BusSettings& bus : buses) {
        busesWanted.insert(bus.name);
        m_buses.try_emplace(bus.name);
        for (const std::uint8_t address : bus.addresses) {
            wanted.insert({bus.name, address});
            m_sensors.try_emplace({bus.name, address});
        }
    }
    std::erase_if(m_sensors, [&](const auto& sensor) { return !wanted.contains(sensor.first); });
    std::vector<QString> forgotten;
    for (auto it = m_buses.begin(); it != m_buses.end();) {
        if (busesWanted.contains(it->first)) {
            ++it;
            continue;
        }
        forgotten.push_back(it->first);
        it = m_buses.erase(it);
    }
    return forgotten;
}

bool SensorRegistry::record(const PollOutcome& outcome)
{
    const auto it = m_sensors.find({outcome.bus, outcome.address});
    if (it == m_sensors.end())
        return false;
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
        return std::exchange(sensor.lastFailure, outcome.reason) != outcome.reason;
    }
    return false;
}

bool SensorRegistry::roundDone(const QString& bus, std::chrono::milliseconds took, BusState state)
{
    const auto it = m_buses.find(bus);
    if (it == m_buses.end())
        return false;
    it->second.roundTime = took;
    return std::exchange(it->second.state, state) != state;
}

void SensorRegistry::roundsSkipped(const QString& bus, std::int64_t skipped)
{
    if (const auto it = m_buses.find(bus); it != m_buses.end())
        it->second.roundsSkipped += std::uint64_t(skipped);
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
