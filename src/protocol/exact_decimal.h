#pragma once

#include <QString>

#include <cstdint>

// A decimal number kept exact: `digits` × 10^-`decimals`, 2130 and 2 for
// 21.30. The decimals belong to the value: they are the resolution the
// sensor reads it at, so 21.30 and 21.3 are different values here.
struct ExactDecimal {
    std::int64_t digits = 0;
    int decimals = 0;  // 0 or more

    // The same number moved by a power of ten, still exact: 10^`exponent` ×
    // this. 58.28 moved by -2 is 0.5828, 101 moved by 3 is 101000.
    ExactDecimal scaled(int exponent) const;
    // The one way a number is written for another program: every decimal it
    // has, a point as separator, no exponent, no group separator: "21.30",
    // "0.05", "-1", "41290". JSON, CSV, line protocol and Prometheus all read it.
    QString text() const;
    // The nearest double, for drawing.
    double number() const;

    friend bool operator==(const ExactDecimal&, const ExactDecimal&) = default;
};
