#pragma once

#include "measurement_runs.h"
#include "startup_runs.h"
#include "store_memory.h"

#include <string>
#include <vector>

// The shortest period at which our window still decoded every reply, on a
// line paced at `baud`.
struct FloorSearch {
    int baud = 0;
    int shortestMs = 0;  // 0: not even the longest period tried
    std::string steps;   // "50:ok 40:ok 30:lost 12/300"
};

// Everything one suite run measured.
struct SuiteResults {
    int polls = 0;
    int periodMs = 0;
    int idleSeconds = 0;
    int floorPolls = 0;
    std::string peerPath;
    std::string loadAtStart;  // /proc/loadavg's first three figures
    std::string loadAtEnd;
    OurPolling ours;
    OurPolling oursHidden;
    OurPolling oursTrend;  // the trend window open beside it
    StoreMemory stores;
    OtherPolling peer;
    OtherPolling bare;
    OtherPolling cli;  // tv4182e-cli watch, in the same run as the peer
    IdleWindow idle;
    std::string startupPeerPath;
    int startupLaunches = 0;  // 0: start-up not measured
    StartupComparison startup;
    std::vector<FloorSearch> floors;
};

// The one table, on standard output.
void printReport(const SuiteResults& results);
