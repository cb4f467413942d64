#pragma once

#include "bus/bus_poller.h"
#include "bus/session_failure.h"
#include "device/answer_values.h"

#include <QString>

#include <array>
#include <chrono>
#include <cstdint>

// The device model in the bridge's terms: the six quantities of a reading
// with the names, units and exact values the register map gives them, and
// the bounds the sensor sets, for numbers as a configuration file gives
// them. The bus engine (src/bus) runs the device's measurement read; what
// its answer means to the bridge comes from here, and the messages and
// metrics only word it.

// An address on the bus, and the bauds the sensor's line can run at.
bool takesBusAddress(std::int64_t address);
bool takesBaudRate(std::int64_t baud);

// The six quantities of a reading, in the order the sensor sends them.
enum class Quantity { Temperature, Humidity, Illuminance, Pressure, WindSpeed, WindDirection };
inline constexpr std::array<Quantity, 6> kQuantities{Quantity::Temperature, Quantity::Humidity,
                                                     Quantity::Illuminance, Quantity::Pressure,
                                                     Quantity::WindSpeed,   Quantity::WindDirection};
inline constexpr std::size_t kQuantityCount = kQuantities.size();

// The quantity's machine name, as the command-line tool's formats name it:
// "temperature", "wind_speed".
QString quantityName(Quantity quantity);
// The unit Home Assistant is told, from the register map: °C for the
// temperature the window shows in ℃.
QString quantityUnit(Quantity quantity);
// The power of ten from that unit to the base unit: -2 for % to a ratio.
int quantityBaseExponent(Quantity quantity);
// How many decimals the window shows: 2 for 21.29 ℃.
int quantityDecimals(Quantity quantity);

// The six values of a reading, exact at the sensor's resolution (device/answer_values.h).
using PhysicalValues = std::array<ExactDecimal, kQuantityCount>;

struct SensorReading {
    std::chrono::system_clock::time_point time;  // when its request left
    PhysicalValues values{};
};

// The values of the measurements an answer to a measurement read carried
// (measurementsIn of device/sensor_operations.h).
PhysicalValues physicalValuesOf(const MeasurementValues& measurements);

// The machine names of why a reading failed and of a bus's state, as the
// metrics' labels and the MQTT messages give them: "timeout", "line_down".
const char* failureKindName(FailureKind kind);
const char* busStateName(BusState state);
