#pragma once

#include "sim_options.h"
#include "virtual_sensor.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sim {

// Several sensors on one line, each at its own address and baud. A request
// reaches the sensors listening at the line's baud (a real device hears only
// noise at another speed); what they answer goes onto the line together.
// Kept apart from any port, so that a pty or a network front end can serve it.
class SensorBus {
public:
    struct Member {
        VirtualSensor sensor;
        int baud;
    };

    // The sensors the options name (--address at --baud, then each
    // --sensor), each answering as the options say.
    explicit SensorBus(const SimOptions& options);
    SensorBus() = default;

    void add(std::uint8_t address, int baud) { m_members.push_back({VirtualSensor(address), baud}); }
    std::vector<Member>& members() { return m_members; }
    // The same six measurements in every sensor.
    void setMeasurements(const Measurements& values);

    // The bytes on the line after `request` at `lineBaud` (none: every sensor
    // hears it, as behind a gateway that sets the baud itself); nothing when
    // no sensor answers. Answers sent at once collide: on RS-485 a driven
    // 0 wins over an idle 1, so the line carries their bytes ANDed, and the
    // CRC no longer holds.
    std::optional<std::vector<std::uint8_t>> handleRequest(std::span<const std::uint8_t> request,
                                                           std::optional<int> lineBaud);

private:
    std::vector<Member> m_members;
};

}  // namespace sim
