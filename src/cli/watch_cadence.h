#pragma once

#include <chrono>
#include <cstdint>

// watch keeps an absolute cadence: reading n (with several sensors, the
// round n of their readings) is due at start + n × period, however long the
// ones before it took, so the times never drift.
struct NextSlot {
    std::int64_t slot = 0;    // the next reading to take
    std::int64_t missed = 0;  // readings skipped because their time had passed
};

// After reading `done` has finished, `elapsed` after the start: the next
// reading. One whose time has passed is still taken when less than half a
// period late; later than that it is missed, and the one after waits for its time.
NextSlot nextSlot(std::int64_t done, std::chrono::nanoseconds elapsed, std::chrono::nanoseconds period);
