#pragma once

#include <cstdint>
#include <vector>

// The statistics the benchmark prints, from timestamps in nanoseconds of the
// monotonic clock.

// The value below which `fraction` of the values lie (nearest rank); 0 for none.
double percentile(std::vector<double> values, double fraction);

// How a set of durations spreads, in milliseconds.
struct Spread {
    int count = 0;
    double medianMs = 0;
    double p99Ms = 0;
    double maxMs = 0;
};

Spread spreadOf(const std::vector<double>& milliseconds);

// The spacing of requests as the sensor saw them.
struct Cadence {
    int requests = 0;
    double meanSpacingMs = 0;
    Spread deviation;  // of |spacing - period|
    int missed = 0;    // periods that passed with no request
};

Cadence cadenceOf(const std::vector<std::int64_t>& arrivals, double periodMs);

// From each reply's last byte written to the window's handling of it: each
// handling is matched to the latest reply written before it.
Spread latencyOf(const std::vector<std::int64_t>& repliesWritten, const std::vector<std::int64_t>& handled);

// later[i] - earlier[i], for as many pairs as both have.
Spread delaysOf(const std::vector<std::int64_t>& earlier, const std::vector<std::int64_t>& later);
