#pragma once

#include "protocol/register_numbers.h"

#include <QString>

#include <array>
#include <optional>

// The names the command-line tool gives the sensor's values. Register
// numbers, scales and rules come from the register map; only the names and
// units live here.
struct MeasurementName {
    int reg;           // measurement register 0 to 5
    const char* name;  // "temperature"
    const char* unit;  // "℃"
};


const std::array<MeasurementName, kMeasurementCount>& measurementNames();

// "illuminance.scale" for index 9.
QString parameterName(int index);

// PARAM as typed: an index 0 to 15 in decimal, or a parameter's name.
std::optional<int> parameterIndexOf(const QString& word);
