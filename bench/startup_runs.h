#pragma once

#include "measurement_runs.h"

#include <string>

// One program started again and again on a virtual X server of its own.
struct StartupFigures {
    bool ran = false;
    std::string problem;
    int launches = 0;
    double mappedMs = 0;        // median, from the spawn to its window mapped
    double peakResidentMb = 0;  // median of each launch's peak, mapped and idle for a while
};

// Our window polling on the same X server, in the benchmark's poll mode.
struct PolledOnDisplay {
    bool ran = false;
    std::string problem;
    int polls = 0;
    int periodMs = 0;
    double peakResidentMb = 0;  // VmHWM after the last poll
};

struct StartupComparison {
    std::string problem;  // the display could not be set up
    StartupFigures ours;
    StartupFigures peer;
    PolledOnDisplay polled;
    // The same polling through a Modbus TCP gateway: the window then loads
    // its gateway lines and Qt's network library.
    PolledOnDisplay polledThroughGateway;
};

// Our program, started as the operator starts it (the port saved beside it
// opens on a virtual sensor), and the peer, a serial terminal started with
// fresh settings; `launches` of each, taking turns, after one warm-up each.
// An empty `peerPath` leaves the peer out. Then our window, shown on the
// same server and the same sensor, polls `polls` times every `periodMs`,
// and again through the virtual sensor's Modbus TCP gateway front end.
StartupComparison runStartups(const RunContext& context, const std::string& peerPath, int launches, int periodMs,
                              int polls);
