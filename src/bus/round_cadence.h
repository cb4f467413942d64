#pragma once

#include <chrono>
#include <cstdint>

// A bus is read in rounds on an absolute cadence: round n is due at
// start + n × period, however long the ones before it took, so the times
// never drift. A round that overruns its period is followed at once, not
// skipped: one slow reply costs no reading. Only a round whose whole period
// has passed while the one before still ran is skipped, so that a bus
// never reads a sensor more than once a period to catch up.
struct NextRound {
    std::int64_t round = 0;    // the next round to run
    std::int64_t skipped = 0;  // rounds skipped because their whole period had passed
};

// After round `done` has finished, `elapsed` after the start: the next round.
NextRound nextRound(std::int64_t done, std::chrono::nanoseconds elapsed, std::chrono::nanoseconds period);
