#pragma once

#include "protocol/exact_decimal.h"
#include "protocol/register_numbers.h"

#include <array>
#include <optional>

// What the sensor's answers carry, as numbers: no text, no bytes. The
// register map (protocol/register_map.h) gives each one's name, unit and
// decimals.

// One measurement as an answer carried it: the register's value, and the
// physical value it stands for in the register map's unit, exact at the
// sensor's resolution (2534 is 2534 hundredths, 25.34 ℃).
struct Measurement {
    int raw = 0;  // 0 to 65535
    ExactDecimal value;
    bool operator==(const Measurement&) const = default;
};

// The six measurements of one answer, by register number; empty where the
// answer carried none (a query of fewer registers).
using MeasurementValues = std::array<std::optional<Measurement>, kMeasurementCount>;

// One calibration parameter as the sensor holds it.
struct ParameterValue {
    int index = 0;  // 0 to 15
    int raw = 0;    // the register's value as read, 0 to 65535
    bool operator==(const ParameterValue&) const = default;
};
