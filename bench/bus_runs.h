#pragma once

#include "measurement_runs.h"

#include <string>

// tv4182e-cli on a line of several virtual sensors at 9600 baud, replies
// paced at the line's rate: the scan of every address, and watch's rounds.
struct BusFigures {
    bool ran = false;
    std::string problem;
    int scanFrom = 1;
    int scanTo = 247;
    double scanSeconds = 0;
    int scanFound = 0;      // of the two on the line
    int sensors = 10;       // in each watch round
    int rounds = 0;
    double roundMs = 0;     // median, first request in to last reply out, at the sensor
    double wireRoundMs = 0; // the same frames on the wire, with their silences
};

BusFigures runBusFigures(const RunContext& context, int scanTo, int rounds);
void printBusFigures(const BusFigures& figures);

// `tv4182e-bench bus [--scan-to N] [--bus-rounds N]`: these figures alone.
int runBusMode(int argc, char** argv);
