#pragma once

#include "device/answer_values.h"

#include <QString>

#include <array>
#include <chrono>
#include <cstdint>

// The one place where the bridge meets the device model: what a
// measurement read's answer means in physical values, and the bounds the
// sensor sets, for numbers as a configuration file gives them. Every other
// file of the bridge words these values and nothing more.

// An address on the bus, and the bauds the sensor's line can run at.
bool takesBusAddress(std::int64_t address);
bool takesBaudRate(std::int64_t baud);
// "4800, 9600, 14400 or 19200", for a message that refuses another.
QString sensorBaudsText();

// The six quantities of a reading, in the order the sensor sends them.
enum class Quantity { Temperature, Humidity, Illuminance, Pressure, WindSpeed, WindDirection };
inline constexpr std::array<Quantity, 6> kQuantities{Quantity::Temperature, Quantity::Humidity,
                                                     Quantity::Illuminance, Quantity::Pressure,
                                                     Quantity::WindSpeed,   Quantity::WindDirection};
inline constexpr std::size_t kQuantityCount = kQuantities.size();

// The quantity's machine name, as the command-line tool's formats name it:
// "temperature", "wind_speed".
QString quantityName(Quantity quantity);
// The unit the window shows it in: °C, %, lx, kPa, m/s, °.
QString quantityUnit(Quantity quantity);
// How many decimals the window shows: 2 for 21.29 °C.
int quantityDecimals(Quantity quantity);

// The six values of a reading, exact at the sensor's resolution (device/answer_values.h).
using PhysicalValues = std::array<ExactDecimal, kQuantityCount>;

struct SensorReading {
    std::chrono::system_clock::time_point time;  // when its request left
    PhysicalValues values{};
};

// The values of the measurements an answer to a measurement read carried
// (measurementsIn of device/sensor_operations.h).
PhysicalValues physicalValuesIn(const MeasurementValues& measurements);
