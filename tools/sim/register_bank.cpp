#include "register_bank.h"

#include <algorithm>
#include <cstddef>

namespace sim {

namespace {

// Factory calibration of registers 6 to 21: wind speed sensor (voltage,
// scale 1.0000, offset, voltage range 4000 to 20000, span 0 to 3000),
// temperature and humidity offsets, illuminance scale 1.0000 and offset,
// pressure offset, wind vane (voltage range 400 to 2000, span 0 to 3600).
constexpr std::array<std::uint16_t, kParameterCount> kFactoryParameters{
    10000, 10000, 0, 4000, 20000, 0, 3000, 0,
    0, 10000, 0, 0, 400, 2000, 0, 3600,
};

// A mild day until the first measurement is set.
constexpr Measurements kStartMeasurements{2000, 5000, 3000, 101, 300, 1800};

}  // namespace

RegisterBank::RegisterBank()
{
    setMeasurements(kStartMeasurements);
    std::copy(kFactoryParameters.begin(), kFactoryParameters.end(),
              m_registers.begin() + kFirstParameterRegister);
}

std::uint16_t RegisterBank::value(int reg) const
{
    return m_registers.at(static_cast<std::size_t>(reg));
}

void RegisterBank::setValue(int reg, std::uint16_t value)
{
    m_registers.at(static_cast<std::size_t>(reg)) = value;
}

void RegisterBank::setMeasurements(const Measurements& measurements)
{
    std::copy(measurements.begin(), measurements.end(), m_registers.begin());
}

}  // namespace sim
