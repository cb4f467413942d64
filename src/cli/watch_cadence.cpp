#include "cli/watch_cadence.h"

#include <algorithm>

NextSlot nextSlot(std::int64_t done, std::chrono::nanoseconds elapsed, std::chrono::nanoseconds period)
{
    // The latest reading whose time has come, or the next one when that is
    // already more than half a period late.
    std::int64_t due = elapsed / period;
    if (elapsed - due * period > period / 2)
        ++due;
    const std::int64_t next = std::max(done + 1, due);
    return {next, next - (done + 1)};
}
