#pragma once

#include <chrono>

// SIGINT and SIGTERM while watch runs. They are held back while a reading is
// on the line and taken while waiting for the next one, so that watch stops
// between readings and never leaves half a line. One instance at a time.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Waits until `deadline`; false as soon as a stop signal has come.
    bool waitUntil(std::chrono::steady_clock::time_point deadline);
};
