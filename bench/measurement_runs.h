#pragma once

#include "figures.h"
#include "sensor_run.h"

#include <chrono>
#include <map>
#include <string>

// Where the programs are, and what every run shares.
struct RunContext {
    std::string selfPath;     // this program, for its window modes and the bare poller
    std::string simPath;      // tv4182e-sim
    std::string cliPath;      // tv4182e-cli
    std::string values;       // the sensor's fixed measurements, "T,H,L,P,S,D"
    std::string programPath;  // tv4182e, the operator's program
};

// A run of our window polling the sensor.
struct OurPolling {
    bool ran = false;
    std::string problem;
    int polls = 0;
    int decoded = 0;  // replies shown exactly as the sensor sent them
    int messageBoxes = 0;
    Cadence cadence;
    Cadence ticks;        // the spacing of the timer's ticks, as the window saw them
    Spread requestDelay;  // from the timer handler's end to the request's arrival
    Spread latency;       // from the reply's last byte to the window having handled it
    Spread screenLatency; // the same, to the window repainted with the values
    double pollingCpuSeconds = 0;  // from the start of polling to the last poll
    double wholeCpuSeconds = 0;    // the process from start to end
    long peakResidentKb = 0;
};

// Another program polling the same sensor the same way: the peer, or the bare poller.
struct OtherPolling {
    bool ran = false;
    std::string problem;
    Cadence cadence;
    double cpuSeconds = 0;         // the whole process
    double pollingCpuSeconds = 0;  // while polling, where the poller says; else the whole process
    long peakResidentKb = 0;
};

struct IdleWindow {
    bool ran = false;
    std::string problem;
    std::map<std::string, double> figures;  // as the idle mode prints them
};

// `hidden`: the window is never shown, so nothing is drawn. `withTrend`:
// the trend window is open beside it.
OurPolling runOurPolling(const RunContext& context, const SensorSetup& sensor, int periodMs, int polls,
                         bool hidden = false, bool withTrend = false);
OtherPolling runPeerPolling(const RunContext& context, const std::string& peerPath, int periodMs, int polls);
OtherPolling runBarePolling(const RunContext& context, int periodMs, int polls);
// tv4182e-cli watch, its lines going to a file.
OtherPolling runCliPolling(const RunContext& context, int periodMs, int polls);
IdleWindow runIdleWindow(const RunContext& context, int idleSeconds);

// How long a window polling `polls` times may take, start-up and a slow machine included.
std::chrono::milliseconds runLimit(int periodMs, int polls);
// What the sensor answers to 01 03 00 00 00 06 with `values` ("T,H,L,P,S,D"), as hex.
std::string expectedReplyHex(const std::string& values);

// A comm.set in `folder` naming COM4 at `baud`.
bool writeCommSet(const WorkFolder& folder, int baud);

// "name value" lines, as the window modes print them.
std::map<std::string, double> parseFigures(const std::string& text);
