#include "bus/round_cadence.h"

#include <algorithm>

NextRound nextRound(std::int64_t done, std::chrono::nanoseconds elapsed, std::chrono::nanoseconds period)
{
    // The round whose period is running now; it starts at once, late, if
    // its time has come, else the next waits for its own.
    const std::int64_t running = elapsed / period;
    const std::int64_t next = std::max(done + 1, running);
    return {next, next - (done + 1)};
}
