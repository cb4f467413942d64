#include "drift_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sim {

namespace {

// One swing: amplitude, period in seconds, phase in radians.
struct Swing {
    double amplitude;
    double period;
    double phase;
};

struct Wander {
    double centre;
    Swing slow;
    Swing ripple;
    double lowest;
    double highest;
};

// Temperature 0.01 degC around 20 degC; humidity 0.01 % around 50 %;
// illuminance lux / 10 around 30000 lux; pressure kPa around 101; wind speed
// 0.01 m/s around 3 m/s; wind direction 0.1 deg around south.
constexpr Wander kWanders[kMeasurementCount]{
    {2000, {250, 900, 0.0}, {30, 47, 0.3}, 0, 65535},
    {5000, {800, 1300, 1.0}, {60, 31, 2.0}, 0, 10000},
    {3000, {1500, 1800, 2.0}, {80, 23, 0.7}, 0, 65535},
    {101, {1.2, 3600, 0.5}, {0.2, 97, 1.1}, 0, 65535},
    {300, {200, 120, 0.0}, {80, 13, 1.7}, 0, 65535},
    {1800, {1200, 600, 0.4}, {150, 17, 2.9}, 0, 3599},
};

double swingAt(const Swing& swing, double seconds)
{
    return swing.amplitude * std::sin(2 * std::numbers::pi * seconds / swing.period + swing.phase);
}

}  // namespace

Measurements driftingMeasurements(std::chrono::duration<double> sinceStart)
{
    const double seconds = sinceStart.count();
    Measurements values{};
    for (int i = 0; i < kMeasurementCount; ++i) {
        const Wander& wander = kWanders[i];
        const double value = wander.centre + swingAt(wander.slow, seconds) + swingAt(wander.ripple, seconds);
        values[static_cast<std::size_t>(i)] =
            static_cast<std::uint16_t>(std::lround(std::clamp(value, wander.lowest, wander.highest)));
    }
    return values;
}

}  // namespace sim
