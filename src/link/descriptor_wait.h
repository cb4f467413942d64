#pragma once

#include <poll.h>

#include <chrono>
#include <vector>

// A blocking wait on one descriptor, for lines driven without an event loop.
enum class DescriptorWait {
    Ready,           // the descriptor has the events asked for (or an error to report)
    DeadlinePassed,
    Woken,           // the wake-up descriptor became readable
    Failed,          // poll itself failed
};

// Waits until `descriptor` shows `events` (POLLIN, POLLOUT), the deadline
// passes, or `wakeDescriptor` (when not negative, e.g. the stop signals'
// pipe) becomes readable.
DescriptorWait waitForDescriptor(int descriptor, short events, int wakeDescriptor,
                                 std::chrono::steady_clock::time_point deadline);

// The same for several descriptors: Ready once any shows its events, which
// are then in its `revents`.
DescriptorWait waitForDescriptors(std::vector<pollfd>& watched, int wakeDescriptor,
                                  std::chrono::steady_clock::time_point deadline);

// Whole milliseconds to the deadline, rounded up, never negative.
int millisecondsLeft(std::chrono::steady_clock::time_point deadline);
