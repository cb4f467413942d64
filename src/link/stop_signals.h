#pragma once

#include <chrono>

// SIGINT, SIGTERM and SIGHUP turned into a readable descriptor (a pipe the
// handler writes to), so that a poll loop or an event loop wakes up and ends
// in order: the window closes its port, watch stops between readings, the
// virtual sensor removes its link. A signal that was ignored when the program
// started (under nohup, say) stays ignored. Plain POSIX, no Qt, so that the
// virtual sensor uses it too. One instance a process; the signals' earlier
// handling comes back when it ends.
class StopSignals {
public:
    StopSignals() = default;
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    bool install();
    // Readable once a stop signal has come.
    int fd() const;
    bool stopRequested() const;
    // Waits until `deadline`; false as soon as a stop signal has come.
    bool waitUntil(std::chrono::steady_clock::time_point deadline) const;
};
