/*
 * Runs every benchmark in turn, gathers the results into one SuiteResults, prints the table and
 * the bus figures, and turns whether the measurements ran into the exit code. Our window, the bare
 * poller and tv4182e-cli poll on worker threads while the peer polls on this one; the hidden,
 * trend, idle, start-up and floor runs then follow one at a time, and the store measurement comes
 * after them.
 */
#include "suite.h"

#include "arguments.h"
#include "bus_runs.h"
#include "child_process.h"
#include "report.h"

#include <future>
#include <iostream>
#include <sstream>

namespace {

// Tried longest first; the search stops at the first period that loses anything.
const std::vector<int> kFloorPeriods{50, 40, 30, 25, 20, 15, 10};
const std::vector<int> kFloorBauds{19200, 4800};

// Other work on the machine shows in the tails of the timings.
std::string loadAverage()
{
    std::istringstream fields(fileText("/proc/loadavg"));
    std::string one, five, fifteen;
    // /proc/loadavg starts with the 1, 5 and 15 minute averages; the later fields are left unread.
    fields >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

FloorSearch searchFloor(const RunContext& context, int baud, const std::vector<int>& periods, int polls)
{
    FloorSearch search;
    search.baud = baud;
    for (const int period : periods) {
        // Paced, at the given baud, with the other setup fields left empty.
        const OurPolling run = runOurPolling(context, SensorSetup{baud, true, {}, {}, {}}, period, polls);
        // A step counts only if every poll was decoded and no message box appeared.
        const bool allDecoded = run.ran && run.decoded == run.polls && run.messageBoxes == 0;
        search.steps += std::to_string(period) + ":";
        if (!run.ran)
            search.steps += "failed(" + run.problem + ") ";
        else if (allDecoded)
            search.steps += "ok ";
        else
            search.steps += "lost " + std::to_string(run.polls - run.decoded) + "/" + std::to_string(run.polls) + " ";
        if (!allDecoded)
            break;
        // shortestMs only advances on fully decoded steps: 50 ok, 40 ok, then 30 losing 12 of 300
        // leaves 40 and steps "50:ok 40:ok 30:lost 12/300 ".
        search.shortestMs = period;
    }
    return search;
}

}  // namespace

int runSuite(const std::string& selfPath, const std::vector<std::string>& words)
{
    const Arguments arguments(words);
    if (!arguments.valid()) {
        std::cerr << "suite: " << arguments.error() << '\n';
        // Exit code 2 for bad options, apart from the 1 for a measurement that could not be made.
        return 2;
    }
    SuiteResults r;
    r.polls = int(arguments.number("polls", 1000));
    r.periodMs = int(arguments.number("period", 50));
    r.idleSeconds = int(arguments.number("idle-seconds", 10));
    r.floorPolls = int(arguments.number("floor-polls", 300));
    const std::vector<int> floorPeriods = arguments.numbers("floor-periods", kFloorPeriods);
    const std::vector<int> floorBauds = arguments.numbers("floor-bauds", kFloorBauds);
    r.peerPath = arguments.text("peer", programOnPath("mbpoll"));
    // "none" turns the peer off; an empty path is what the later steps test.
    if (r.peerPath == "none")
        r.peerPath.clear();
    r.startupPeerPath = arguments.text("startup-peer", programOnPath("cutecom"));
    if (r.startupPeerPath == "none")
        r.startupPeerPath.clear();
    r.startupLaunches = int(arguments.number("launches", 5));
    const RunContext context{selfPath, arguments.text("sim", TV4182E_SIM_PATH), arguments.text("cli", TV4182E_CLI_PATH),
                             arguments.text("values", "2534,4512,100,101,250,3599"),
                             arguments.text("program", TV4182E_PROGRAM_PATH)};
    const std::string load = " polls at " + std::to_string(r.periodMs) + " ms...\n";

    r.loadAtStart = loadAverage();
    // At the same time, so that a burst of other work on the machine hits all
    // four alike; each polls a sensor of its own. Together they keep well
    // under a tenth of one core busy.
    std::cerr << "our window, the peer, the bare poller and tv4182e-cli side by side: " << r.polls << load;
    auto ours = std::async(std::launch::async, [&] { return runOurPolling(context, SensorSetup{}, r.periodMs, r.polls); });
    auto bare = std::async(std::launch::async, [&] { return runBarePolling(context, r.periodMs, r.polls); });
    auto cli = std::async(std::launch::async, [&] { return runCliPolling(context, r.periodMs, r.polls); });
    // Stays as the reported problem only when the peer is skipped; running it replaces the whole
    // result.
    r.peer.problem = "not installed";
    if (!r.peerPath.empty())
        r.peer = runPeerPolling(context, r.peerPath, r.periodMs, r.polls);
    // get waits for each worker, so all four runs have ended before the next run starts.
    r.ours = ours.get();
    r.bare = bare.get();
    r.cli = cli.get();
    std::cerr << "our window, never shown: " << r.polls << load;
    r.oursHidden = runOurPolling(context, SensorSetup{}, r.periodMs, r.polls, true);
    std::cerr << "our window with the trend window open: " << r.polls << load;
    r.oursTrend = runOurPolling(context, SensorSetup{}, r.periodMs, r.polls, false, true);
    std::cerr << "idle window: " << r.idleSeconds << " s...\n";
    r.idle = runIdleWindow(context, r.idleSeconds);
    if (r.startupLaunches > 0) {
        std::cerr << "start-up on a virtual X server: " << r.startupLaunches << " launches each...\n";
        r.startup = runStartups(context, r.startupPeerPath, r.startupLaunches);
    }
    // Each baud gets its own floor search over the same periods.
    for (const int baud : floorBauds) {
        std::cerr << "shortest period at " << baud << " baud, paced: " << r.floorPolls << " polls a step...\n";
        r.floors.push_back(searchFloor(context, baud, floorPeriods, r.floorPolls));
    }
    // Last: the heap the stores leave behind would count in the peak memory
    // of every program started after them (a child's peak includes what it
    // shared with this process before its exec).
    std::cerr << "the trend's and the traffic record's stores, filled...\n";
    r.stores = measureStoreMemory();
    r.loadAtEnd = loadAverage();

    std::cerr << "tv4182e-cli on a bus: the scan, and watch rounds over 10 sensors...\n";
    const BusFigures bus =
        runBusFigures(context, int(arguments.number("scan-to", 247)), int(arguments.number("bus-rounds", 5)));

    printReport(r);
    printBusFigures(bus);
    // Only a measurement that could not be made fails the run; figures never do.
    const bool startupRan = r.startupLaunches == 0 || r.startup.ours.ran;
    // The peer, the start-up peer and the floor searches do not affect the exit code; start-up
    // counts only when launches were asked for.
    return bus.ran && r.ours.ran && r.oursHidden.ran && r.oursTrend.ran && r.bare.ran && r.cli.ran && r.idle.ran && startupRan ? 0 : 1;
}
