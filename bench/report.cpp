/*
 * Prints the benchmark's results as one fixed-width table: each of our figures beside the peer's,
 * their ratio, the bare poller's, a target and a verdict. printReport writes a header describing
 * the run, then the polling, command-line, idle, start-up and floor sections in that order. A
 * section whose own run failed prints one FAILED row and stops. A figure from another run that
 * failed shows "-", and its ratio and any verdict that depends on it are left blank. Every ratio
 * and peer-relative target compares figures taken in the same run.
 */
#include "report.h"

#include <cstdio>
#include <thread>

namespace {

// A Modbus read request on the wire: address, function, two bytes of start register, two of count,
// and two of CRC.
constexpr int kRequestBytes = 8;
constexpr int kReplyBytes = 17;   // six registers: address, function, count, 12 data, CRC
constexpr int kBitsPerByte = 10;  // start, 8 data, stop

// Targets for our figures on this machine; ratios are to a figure of the
// same run, so that the machine's load counts alike on both sides.
constexpr double kCadenceP99AboveBareMs = 0.5;
// Checked against the p99 of reply-to-repaint latency, and strictly below it.
constexpr double kLatencyP99TargetMs = 1.0;
// These are multiples of the peer's CPU seconds per 1000 polls; the trend multiple is of our own
// shown window's figure instead.
constexpr double kCpuShownTimesPeer = 2.5;
constexpr double kCpuHiddenTimesPeer = 1.5;
constexpr double kCpuTrendTimesWindowAlone = 1.5;
constexpr double kTrendDayTargetMb = 100;
// Multiples of the start-up peer's figures: the time to a mapped window, and the peak resident
// memory after start.
constexpr double kMappedTimesStartupPeer = 0.5;
constexpr double kMemoryTimesStartupPeer = 0.45;
// The peak of the GUI Modbus poller a technician would pick instead (see README).
constexpr double kReferencePollerMb = 42;
// Scaled to the idle run's length in printIdle: a 30 s idle run may use up to 0.15 s.
constexpr double kIdleCpuTargetSecondsPer10 = 0.05;  // "near zero": half a per cent of one core
constexpr double kFirstPaintTargetMs = 300;
constexpr double kPeakMemoryTargetMb = 60;

// Each byte costs ten bit times. A request and a reply, 25 bytes at 9600 baud, take 1000 * 25 * 10
// / 9600 = 26.04 ms, and the reply alone takes 17.71 ms.
double wireMs(int bytes, int baud)
{
    return 1000.0 * bytes * kBitsPerByte / baud;
}

// The precision is passed through %.*f, so fixed(1.23456) gives "1.235" and fixed(1.23456, 1)
// gives "1.2".
std::string fixed(double value, int decimals = 3)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string met(bool yes)
{
    return yes ? "yes" : "NO";
}

// A figure of the peer's or the bare poller's, or "-" where that run failed.
std::string other(const OtherPolling& run, double value, int decimals = 3)
{
    return run.ran ? fixed(value, decimals) : "-";
}

// This is blank rather than "-" when the other run failed or its figure is zero, so no division by
// zero is done.
std::string ratio(double ours, const OtherPolling& run, double theirs)
{
    return run.ran && theirs > 0 ? fixed(ours / theirs, 2) : "";
}

// Every column after the first two defaults to empty, so a row can be brace-initialised with only
// its leading columns, as {"figure", "value"}.
struct Row {
    std::string figure;
    std::string ours;
    std::string peer = "";
    std::string ratio = "";
    std::string bare = "";
    std::string target = "";
    std::string verdict = "";
};

void print(const Row& row)
{
    // The widths line up each row with the header row that printReport prints before the sections.
    std::printf("%-46s %11s %11s %9s %11s  %-17s %s\n", row.figure.c_str(), row.ours.c_str(), row.peer.c_str(),
                row.ratio.c_str(), row.bare.c_str(), row.target.c_str(), row.verdict.c_str());
}

// Normalises CPU time to a common number of polls: 2.4 s over 1200 polls gives 2.0. Zero polls
// gives 0 instead of a division by zero.
double perThousand(double seconds, int polls)
{
    return polls > 0 ? 1000 * seconds / polls : 0;
}

void printPolling(const SuiteResults& r)
{
    const OurPolling& o = r.ours;
    const OtherPolling& p = r.peer;
    const OtherPolling& b = r.bare;
    // Without our run, no row has a figure to compare, so the whole section is one FAILED row.
    if (!o.ran) {
        print({"our polling run", "FAILED: " + o.problem});
        return;
    }
    const Cadence& c = o.cadence;
    print({"requests seen by the sensor", std::to_string(c.requests),
           p.ran ? std::to_string(p.cadence.requests) : "-", "", b.ran ? std::to_string(b.cadence.requests) : "-"});
    print({"mean request spacing, ms", fixed(c.meanSpacingMs), other(p, p.cadence.meanSpacingMs),
           ratio(c.meanSpacingMs, p, p.cadence.meanSpacingMs), other(b, b.cadence.meanSpacingMs)});
    print({"cadence |spacing - period| median, ms", fixed(c.deviation.medianMs), other(p, p.cadence.deviation.medianMs),
           ratio(c.deviation.medianMs, p, p.cadence.deviation.medianMs), other(b, b.cadence.deviation.medianMs)});
    print({"cadence |spacing - period| p99, ms", fixed(c.deviation.p99Ms), other(p, p.cadence.deviation.p99Ms),
           ratio(c.deviation.p99Ms, p, p.cadence.deviation.p99Ms), other(b, b.cadence.deviation.p99Ms),
           "<= bare + 0.5 ms", b.ran ? met(c.deviation.p99Ms <= b.cadence.deviation.p99Ms + kCadenceP99AboveBareMs) : ""});
    print({"cadence |spacing - period| max, ms", fixed(c.deviation.maxMs), other(p, p.cadence.deviation.maxMs), "",
           other(b, b.cadence.deviation.maxMs)});
    print({"requests missed", std::to_string(c.missed), p.ran ? std::to_string(p.cadence.missed) : "-", "",
           b.ran ? std::to_string(b.cadence.missed) : "-", "0", met(c.missed == 0)});
    print({"  timer ticks |spacing - period| median, ms", fixed(o.ticks.deviation.medianMs)});
    print({"  timer ticks |spacing - period| p99, ms", fixed(o.ticks.deviation.p99Ms)});
    print({"timer handler done -> request at sensor p50, ms", fixed(o.requestDelay.medianMs)});
    print({"timer handler done -> request at sensor p99, ms", fixed(o.requestDelay.p99Ms)});
    if (r.oursHidden.ran)
        print({"  the same p50, window never shown, ms", fixed(r.oursHidden.requestDelay.medianMs)});
    print({"replies decoded / polls", std::to_string(o.decoded) + "/" + std::to_string(o.polls), "", "", "", "all",
           met(o.decoded == o.polls && o.messageBoxes == 0)});
    print({"reply latency to values in fields median, ms", fixed(o.latency.medianMs)});
    print({"reply latency to values in fields p99, ms", fixed(o.latency.p99Ms)});
    print({"reply latency to window repainted median, ms", fixed(o.screenLatency.medianMs)});
    print({"reply latency to window repainted p99, ms", fixed(o.screenLatency.p99Ms), "", "", "", "< 1 ms",
           met(o.screenLatency.p99Ms < kLatencyP99TargetMs)});
    print({"reply latency to window repainted max, ms", fixed(o.screenLatency.maxMs)});

    // The peer says nothing of its own, so its whole process stands for both.
    const double ourCpu = perThousand(o.pollingCpuSeconds, o.polls);
    // For the peer and the bare poller, the divisor is the number of requests their sensor saw, as
    // they report no poll count of their own.
    const double peerCpu = perThousand(p.cpuSeconds, p.cadence.requests);
    const double bareCpu = perThousand(b.pollingCpuSeconds, b.cadence.requests);
    // The whole-process figure includes start-up and the wait after the last poll, so it is at
    // least the polling figure for the same run.
    const double ourWholeCpu = perThousand(o.wholeCpuSeconds, o.polls);
    print({"CPU s per 1000 polls, while polling", fixed(ourCpu), other(p, peerCpu), ratio(ourCpu, p, peerCpu),
           other(b, bareCpu), "<= 2.5 x peer", p.ran ? met(ourCpu <= kCpuShownTimesPeer * peerCpu) : ""});
    print({"CPU s per 1000 polls, whole process", fixed(ourWholeCpu), other(p, peerCpu),
           ratio(ourWholeCpu, p, peerCpu), other(b, perThousand(b.cpuSeconds, b.cadence.requests))});
    if (r.oursHidden.ran) {
        const double hiddenCpu = perThousand(r.oursHidden.pollingCpuSeconds, r.oursHidden.polls);
        print({"  the same, window never shown (no drawing)", fixed(hiddenCpu), other(p, peerCpu),
               ratio(hiddenCpu, p, peerCpu), "", "<= 1.5 x peer", p.ran ? met(hiddenCpu <= kCpuHiddenTimesPeer * peerCpu) : ""});
    }
    if (r.oursTrend.ran) {
        const double trendCpu = perThousand(r.oursTrend.pollingCpuSeconds, r.oursTrend.polls);
        // Measured against our shown window's polling figure, not the peer's, so the trend
        // window's own cost is what is judged.
        print({"  the same, trend window open", fixed(trendCpu), "", "", "", "<= 1.5 x window alone",
               met(trendCpu <= kCpuTrendTimesWindowAlone * ourCpu)});
        // The ratio is 0 when the window-alone figure is 0, which avoids a division by zero.
        print({"  trend open / window alone", fixed(ourCpu > 0 ? trendCpu / ourCpu : 0)});
        print({"  peak resident memory, trend window open, MB", fixed(double(r.oursTrend.peakResidentKb) / 1024, 1)});
    }
    // The store rows appear only when a trend store was measured.
    if (r.stores.trendSamples > 0) {
        print({"trend store after a day at 50 ms (" + std::to_string(r.stores.trendSamples) + " samples), MB",
               fixed(r.stores.trendMb, 1), "", "", "", "<= 100 MB", met(r.stores.trendMb <= kTrendDayTargetMb)});
        print({"traffic record full (100,000 entries), MB", fixed(r.stores.trafficMb, 1)});
    }
    // Resident sizes come in KB; dividing by 1024 gives MB, so 51200 KB prints as 50.0.
    const double ourMb = double(o.peakResidentKb) / 1024;
    print({"peak resident memory while polling, MB", fixed(ourMb, 1), other(p, double(p.peakResidentKb) / 1024, 1),
           ratio(ourMb, p, double(p.peakResidentKb) / 1024), other(b, double(b.peakResidentKb) / 1024, 1), "< 60 MB",
           met(ourMb < kPeakMemoryTargetMb)});
}

// The command-line tool beside the peer: both are terminal programs that
// print each reading, so their whole processes compare directly.
void printCli(const SuiteResults& r)
{
    const OtherPolling& t = r.cli;
    const OtherPolling& p = r.peer;
    const OtherPolling& b = r.bare;
    std::printf("\n");
    // The section prints its own header row first, so a failure row still appears under the
    // command-line heading.
    print({"tv4182e-cli watch --period " + std::to_string(r.periodMs), "cli", "peer", "cli/peer", "bare", "target",
           "met"});
    if (!t.ran) {
        print({"command-line polling run", "FAILED: " + t.problem});
        return;
    }
    const Cadence& c = t.cadence;
    print({"requests seen by the sensor", std::to_string(c.requests), p.ran ? std::to_string(p.cadence.requests) : "-",
           "", b.ran ? std::to_string(b.cadence.requests) : "-"});
    print({"mean request spacing, ms", fixed(c.meanSpacingMs), other(p, p.cadence.meanSpacingMs),
           ratio(c.meanSpacingMs, p, p.cadence.meanSpacingMs), other(b, b.cadence.meanSpacingMs)});
    print({"cadence |spacing - period| median, ms", fixed(c.deviation.medianMs), other(p, p.cadence.deviation.medianMs),
           ratio(c.deviation.medianMs, p, p.cadence.deviation.medianMs), other(b, b.cadence.deviation.medianMs)});
    // Unlike our window, which is allowed the bare poller's p99 plus 0.5 ms, the command-line tool
    // gets no margin over the peer.
    print({"cadence |spacing - period| p99, ms", fixed(c.deviation.p99Ms), other(p, p.cadence.deviation.p99Ms),
           ratio(c.deviation.p99Ms, p, p.cadence.deviation.p99Ms), other(b, b.cadence.deviation.p99Ms), "<= peer",
           p.ran ? met(c.deviation.p99Ms <= p.cadence.deviation.p99Ms) : ""});
    print({"cadence |spacing - period| max, ms", fixed(c.deviation.maxMs), other(p, p.cadence.deviation.maxMs), "",
           other(b, b.cadence.deviation.maxMs)});
    print({"requests missed", std::to_string(c.missed), p.ran ? std::to_string(p.cadence.missed) : "-", "",
           b.ran ? std::to_string(b.cadence.missed) : "-", "0", met(c.missed == 0)});
    // Both sides use whole-process CPU over the requests their sensors saw, which is the direct
    // comparison between the two terminal programs.
    const double cliCpu = perThousand(t.cpuSeconds, c.requests);
    const double peerCpu = perThousand(p.cpuSeconds, p.cadence.requests);
    print({"CPU s per 1000 polls, whole process", fixed(cliCpu), other(p, peerCpu), ratio(cliCpu, p, peerCpu),
           other(b, perThousand(b.cpuSeconds, b.cadence.requests)), "<= peer", p.ran ? met(cliCpu <= peerCpu) : ""});
    const double cliMb = double(t.peakResidentKb) / 1024;
    print({"peak resident memory, MB", fixed(cliMb, 1), other(p, double(p.peakResidentKb) / 1024, 1),
           ratio(cliMb, p, double(p.peakResidentKb) / 1024), other(b, double(b.peakResidentKb) / 1024, 1)});
    std::printf("\n");
}

void printIdle(const SuiteResults& r)
{
    if (!r.idle.ran) {
        print({"idle run", "FAILED: " + r.idle.problem});
        return;
    }
    // Each key read below must be among the figures the idle mode printed, since map::at throws
    // std::out_of_range for a missing one.
    const auto& f = r.idle.figures;
    const std::string over = " over " + std::to_string(r.idleSeconds) + " s";
    print({"first paint after process start, ms", fixed(f.at("first_paint_ms"), 1), "", "", "", "< 300 ms",
           met(f.at("first_paint_ms") < kFirstPaintTargetMs)});
    print({"CPU s to first paint", fixed(f.at("startup_cpu_s"))});
    // The limit scales with the idle time: 0.05 s per 10 s, so a 20 s run must stay under 0.1 s.
    print({"idle CPU s" + over, fixed(f.at("idle_cpu_s"), 4), "", "", "", "near 0 (< 0.05 s)",
           met(f.at("idle_cpu_s") < kIdleCpuTargetSecondsPer10 * r.idleSeconds / 10)});
    print({"idle wake-ups (context switches)" + over, fixed(f.at("idle_wakeups"), 0)});
    print({"peak resident memory idle, MB", fixed(f.at("peak_rss_kb") / 1024, 1), "", "", "", "< 60 MB",
           met(f.at("peak_rss_kb") / 1024 < kPeakMemoryTargetMb)});
}

// This does the same job as other() for a start-up run, showing "-" when that run failed.
std::string startupFigure(const StartupFigures& run, double value, int decimals)
{
    return run.ran ? fixed(value, decimals) : "-";
}

void printStartup(const SuiteResults& r)
{
    const StartupComparison& s = r.startup;
    // A problem with the comparison as a whole is shown in preference to a problem in our own
    // start-up run.
    if (!s.problem.empty() || !s.ours.ran) {
        print({"start-up runs", "FAILED: " + (s.problem.empty() ? s.ours.problem : s.problem)});
        return;
    }
    const bool peer = s.peer.ran;
    // Like ratio(), but for start-up figures: blank when the peer failed or its figure is zero.
    const auto times = [peer](double ours, double theirs) { return peer && theirs > 0 ? fixed(ours / theirs, 2) : ""; };
    print({"start to window mapped (X server), ms", fixed(s.ours.mappedMs, 1), startupFigure(s.peer, s.peer.mappedMs, 1),
           times(s.ours.mappedMs, s.peer.mappedMs), "", "<= 0.5 x peer",
           peer ? met(s.ours.mappedMs <= kMappedTimesStartupPeer * s.peer.mappedMs) : ""});
    // The goal holds each of our peaks to the reference poller's and to a
    // share of the peer's peak after its start.
    const auto memoryMet = [&](double ourMb) {
        // Without a peer, only the fixed 42 MB limit applies. With a peer at 80 MB, the limit is
        // the smaller of 42 and 0.45 * 80 = 36, so 36 MB.
        return met(ourMb <= kReferencePollerMb && (!peer || ourMb <= kMemoryTimesStartupPeer * s.peer.peakResidentMb));
    };
    const std::string memoryTarget = "<= 42 MB, 0.45 x";
    print({"peak resident memory 2 s after start, MB", fixed(s.ours.peakResidentMb, 1),
           startupFigure(s.peer, s.peer.peakResidentMb, 1), times(s.ours.peakResidentMb, s.peer.peakResidentMb), "",
           memoryTarget, memoryMet(s.ours.peakResidentMb)});
    const PolledOnDisplay& polled = s.polled;
    const std::string polledFigure = "  the same after " + std::to_string(polled.polls) + " polls at "
                                     + std::to_string(polled.periodMs) + " ms, MB";
    // A polled run that neither ran nor gave a problem prints no row at all; the gateway run below
    // follows the same rule.
    if (polled.ran) {
        print({polledFigure, fixed(polled.peakResidentMb, 1), startupFigure(s.peer, s.peer.peakResidentMb, 1),
               times(polled.peakResidentMb, s.peer.peakResidentMb), "", memoryTarget, memoryMet(polled.peakResidentMb)});
    } else if (!polled.problem.empty()) {
        print({"polling on the X server", "FAILED: " + polled.problem});
    }
    const PolledOnDisplay& throughGateway = s.polledThroughGateway;
    if (throughGateway.ran) {
        print({"  the same through a Modbus TCP gateway, MB", fixed(throughGateway.peakResidentMb, 1),
               startupFigure(s.peer, s.peer.peakResidentMb, 1), times(throughGateway.peakResidentMb, s.peer.peakResidentMb),
               "", memoryTarget, memoryMet(throughGateway.peakResidentMb)});
    } else if (!throughGateway.problem.empty()) {
        print({"polling through a gateway on the X server", "FAILED: " + throughGateway.problem});
    }
    // The start-up peer's failure goes in its own row, with its problem in the peer column.
    if (!peer)
        print({"start-up peer", "-", s.peer.problem});
}

void printFloors(const SuiteResults& r)
{
    // There is one block for each baud rate searched. A shortestMs of 0 or less means no tried
    // period decoded every reply.
    for (const FloorSearch& floor : r.floors) {
        const std::string speed = std::to_string(floor.baud) + " baud";
        print({"shortest period, all decoded, " + speed + ", ms",
               floor.shortestMs > 0 ? std::to_string(floor.shortestMs) : "none"});
        print({"  wire time request + reply at " + speed + ", ms",
               fixed(wireMs(kRequestBytes + kReplyBytes, floor.baud), 2)});
        print({"  reply alone (only replies are paced), ms", fixed(wireMs(kReplyBytes, floor.baud), 2)});
        // The steps string is printed as the search recorded it, below the block's rows.
        std::printf("    steps, %d polls each: %s\n", r.floorPolls, floor.steps.c_str());
    }
}

}  // namespace

// The table columns are written once, after the header lines. The failure rows for the peer and
// the bare poller follow the polling section, so that their problems appear under the figures they
// would have filled.
void printReport(const SuiteResults& r)
{
    std::printf("\nTV4182E benchmark: %d polls at %d ms, virtual sensor on a pseudo-terminal, 9600 baud, replies "
                "unpaced\n",
                r.polls, r.periodMs);
    std::printf("peer: %s; bare: a sleep-to-deadline loop with one write and one read a poll, no event loop\n",
                r.peerPath.empty() ? "none" : r.peerPath.c_str());
    std::printf("ours, the peer, bare and tv4182e-cli polled at the same time, each its own sensor, so that all\n"
                "four met the same machine; the never-shown window and the rest ran after, one at a time\n");
    // hardware_concurrency may be 0 when the core count cannot be determined.
    std::printf("machine: %u cores; load average at start %s, at end %s\n\n", std::thread::hardware_concurrency(),
                r.loadAtStart.c_str(), r.loadAtEnd.c_str());
    print({"figure", "ours", "peer", "ours/peer", "bare", "target", "met"});
    printPolling(r);
    if (!r.peer.ran)
        print({"peer polling run", "-", r.peer.problem});
    // The bare run's problem goes in the bare column, the fifth, to line up with its figures
    // above.
    if (!r.bare.ran)
        print({"bare polling run", "-", "", "", r.bare.problem});
    printCli(r);
    printIdle(r);
    // The start-up section is printed only when start-up launches were made, so runs without it
    // skip both its header line and its rows.
    if (r.startupLaunches > 0) {
        std::printf("start-up peer: %s; each started %d times on a virtual X server, taking turns with ours "
                    "(medians)\n",
                    r.startupPeerPath.empty() ? "none" : r.startupPeerPath.c_str(), r.startupLaunches);
        printStartup(r);
    }
    printFloors(r);
}
