#include "sensor_bus.h"

#include <algorithm>

namespace sim {

SensorBus::SensorBus(const SimOptions& options)
{
    add(options.address, options.baud);
    for (const BusSensor& sensor : options.moreSensors)
        add(sensor.address, sensor.baud.value_or(options.baud));
    for (Member& member : m_members) {
        if (options.fixedValues)
            member.sensor.registers().setMeasurements(*options.fixedValues);
        member.sensor.setRefusal(options.exceptionCode);
        member.sensor.setAddressAnswerFromOwnAddress(options.addressAnswerFromOwnAddress);
    }
}

void SensorBus::setMeasurements(const Measurements& values)
{
    for (Member& member : m_members)
        member.sensor.registers().setMeasurements(values);
}

std::optional<std::vector<std::uint8_t>> SensorBus::handleRequest(std::span<const std::uint8_t> request,
                                                                  std::optional<int> lineBaud)
{
    std::optional<std::vector<std::uint8_t>> line;
    for (Member& member : m_members) {
        if (lineBaud && *lineBaud != member.baud)
            continue;
        std::optional<std::vector<std::uint8_t>> reply = member.sensor.handleRequest(request);
        if (!reply)
            continue;
        if (!line) {
            line = std::move(reply);
            continue;
        }
        if (reply->size() > line->size())
            std::swap(*reply, *line);
        std::transform(reply->begin(), reply->end(), line->begin(), line->begin(),
                       [](std::uint8_t a, std::uint8_t b) { return std::uint8_t(a & b); });
    }
    return line;
}

}  // namespace sim
