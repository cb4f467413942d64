#pragma once

#include "protocol/register_numbers.h"

#include <array>
#include <cstdint>

namespace sim {

// Register 22 is a spare that the device reads as 0.

// Temperature (0.01 degC), humidity (0.01 %), illuminance (lux / 10),
// pressure (kPa), wind speed (0.01 m/s), wind direction (0.1 deg).
using Measurements = std::array<std::uint16_t, kMeasurementCount>;

class RegisterBank {
public:
    // The parameters start at the device's factory values.
    RegisterBank();

    // reg must lie in 0 to kRegisterCount - 1.
    std::uint16_t value(int reg) const;
    void setValue(int reg, std::uint16_t value);

    void setMeasurements(const Measurements& measurements);

private:
    std::array<std::uint16_t, kRegisterCount> m_registers{};
};

}  // namespace sim
