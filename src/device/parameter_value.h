#pragma once

#include <QByteArray>

#include <vector>

// One calibration parameter as the sensor holds it, and what the answers to
// the parameter reads carry (the requests are in sensor_operations.h). Apart,
// so that a face with measurements of its own can use them.
struct ParameterValue {
    int index = 0;  // 0 to 15
    int raw = 0;    // the register's value as read, 0 to 65535
    bool operator==(const ParameterValue&) const = default;
};

// The answer to the read of all parameters: its seventeenth register is not
// a parameter and is left out.
std::vector<ParameterValue> parametersIn(const QByteArray& answer);
// The answer to the read of parameter `index`.
ParameterValue parameterIn(const QByteArray& answer, int index);
