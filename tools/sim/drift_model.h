#pragma once

#include "register_bank.h"

#include <chrono>

namespace sim {

// Measurements that wander the way weather does: slow swings of minutes to an
// hour with a little quicker ripple, each kept inside what the sensor can
// report. The same time always gives the same values.
Measurements driftingMeasurements(std::chrono::duration<double> sinceStart);

}  // namespace sim
