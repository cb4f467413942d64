#pragma once

#include <array>

// The machine names of the six measurements, by register 0 to 5: the column
// names of every CSV the programs write.
inline constexpr std::array<const char*, 6> kMeasurementMachineNames{
    "temperature", "humidity", "illuminance", "pressure", "wind_speed", "wind_direction",
};
