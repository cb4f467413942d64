#pragma once

#include <cstdint>
#include <string>

// Readings of this process's own clocks and resources, for figures that two
// processes compare (the monotonic clock) or that are taken as differences.
std::int64_t monotonicNs();

struct UsageReading {
    double cpuSeconds = 0;       // user + system
    long peakResidentKb = 0;     // ru_maxrss
    long contextSwitches = 0;    // voluntary + involuntary: each wake-up costs one
};

UsageReading ownUsage();

// VmHWM of a running process ("self" or a process id): its peak resident
// memory since its exec, in KB; 0 when it cannot be read. ru_maxrss, unlike
// it, also counts what a child shared with its parent before the exec.
long residentHighWaterKb(const std::string& process = "self");

// Nanoseconds of the monotonic clock since this process started, from the
// kernel's start time (10 ms steps); for when no launcher passed its own reading.
std::int64_t sinceProcessStartNs();
