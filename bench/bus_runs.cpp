/*
 * Measures tv4182e-cli against the simulator: measureScan times a scan over addresses scanFrom to
 * scanTo, and measureRounds times watch rounds from the sensor's own rx and tx timestamps, each in
 * a fresh work folder with its own sensor. Both fill one BusFigures, and runBusFigures runs the
 * rounds only when the scan succeeded, so problem holds the first failure. runBusMode parses the
 * options, runs both and prints the result.
 */
#include "bus_runs.h"

#include "arguments.h"
#include "child_process.h"
#include "sensor_run.h"
#include "timestamp_files.h"

#include "protocol/line_timing.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int kBaud = 9600;
constexpr int kRequestBytes = 8;
constexpr int kReplyBytes = 17;  // the six measurements

// The CLI's standard output goes to cli.out in the folder; on a timeout the ChildProcess
// destructor stops the CLI when this returns.
bool runCli(const RunContext& context, const WorkFolder& folder, const std::vector<std::string>& arguments,
            std::chrono::milliseconds limit, std::string& problem)
{
    ChildProcess cli;
    if (!cli.start(context.cliPath, arguments, {}, folder.file("cli.out"), problem))
        return false;
    if (!cli.waitFor(limit)) {
        problem = "tv4182e-cli did not finish";
        return false;
    }
    return true;
}

// Two sensors at either end of the range; every other address stays silent.
bool measureScan(const RunContext& context, BusFigures& figures)
{
    WorkFolder folder;
    SensorRun sensor(context.simPath, folder);
    // scanTo goes where measureRounds lists its further sensor addresses, putting the second
    // sensor at the far end of the scan.
    SensorSetup setup{kBaud, true, context.values, {}, {std::to_string(figures.scanTo)}};
    if (!folder.valid() || !sensor.start(setup, figures.problem))
        return false;
    const auto start = std::chrono::steady_clock::now();
    const bool ran = runCli(context, folder,
                            {"--port", sensor.linkPath(), "--format", "csv", "scan", "--from",
                             std::to_string(figures.scanFrom), "--to", std::to_string(figures.scanTo)},
                            120s, figures.problem);
    // Taken whether or not the CLI finished, and includes its start-up.
    figures.scanSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sensor.stop();
    const std::string out = fileText(folder.file("cli.out"));
    // One line per sensor found after a CSV header line: a header and two rows end in three
    // newlines and give 2; an empty file gives 0 rather than -1.
    figures.scanFound = std::max(0, int(std::count(out.begin(), out.end(), '\n')) - 1);
    return ran;
}

// Rounds over sensors 1 to N, at a period each round fits in; timed at the
// sensor, from the first request's arrival to the last reply's last byte.
bool measureRounds(const RunContext& context, BusFigures& figures)
{
    WorkFolder folder;
    SensorRun sensor(context.simPath, folder);
    SensorSetup setup{kBaud, true, context.values, {}, {}};
    // Addresses 2 to sensors are added here, while the CLI asks for 1 to sensors.
    for (int address = 2; address <= figures.sensors; ++address)
        setup.moreSensors.push_back(std::to_string(address));
    if (!folder.valid() || !sensor.start(setup, figures.problem))
        return false;
    const bool ran = runCli(context, folder,
                            {"--port", sensor.linkPath(), "--address", "1-" + std::to_string(figures.sensors),
                             "--format", "csv", "watch", "--period", "1000", "--count", std::to_string(figures.rounds)},
                            std::chrono::seconds{figures.rounds + 30}, figures.problem);
    sensor.stop();
    if (!ran)
        return false;
    const std::vector<std::int64_t> arrived = readTimestamps(sensor.timestampsPath(), "rx");
    const std::vector<std::int64_t> replied = readTimestamps(sensor.timestampsPath(), "tx");
    const std::size_t perRound = std::size_t(figures.sensors);
    // Each round must hold one rx and one tx per sensor, or a lost request or reply would shift
    // every later round's bounds; the run is refused instead.
    if (arrived.size() != perRound * std::size_t(figures.rounds) || replied.size() != arrived.size()) {
        figures.problem = "a reading of the rounds went missing";
        return false;
    }
    std::vector<double> rounds;
    for (std::size_t first = 0; first < arrived.size(); first += perRound)
        rounds.push_back(double(replied[first + perRound - 1] - arrived[first]) / 1e6);
    std::sort(rounds.begin(), rounds.end());
    // The middle element after sorting: 5 rounds give index 2; an even count takes the upper of
    // the two middle values.
    figures.roundMs = rounds[rounds.size() / 2];
    // Each request and reply with the 3.5-character silence after it.
    const auto wire = characterTime(kRequestBytes + kReplyBytes, kBaud) + 2 * frameSilence(kBaud);
    // One request-reply exchange per sensor, scaled by the sensor count and divided by 1000 into
    // milliseconds.
    figures.wireRoundMs = double(wire.count()) * figures.sensors / 1000.0;
    return true;
}

}  // namespace

BusFigures runBusFigures(const RunContext& context, int scanTo, int rounds)
{
    BusFigures figures;
    figures.scanTo = scanTo;
    figures.rounds = rounds;
    figures.ran = measureScan(context, figures) && measureRounds(context, figures);
    return figures;
}

void printBusFigures(const BusFigures& f)
{
    std::printf("\ntv4182e-cli on a bus, 9600 baud, replies paced at the line's rate\n");
    if (!f.ran) {
        std::printf("  not measured: %s\n", f.problem.c_str());
        return;
    }
    std::printf("  scan %d-%d, 2 sensors on the line: %.1f s, %d found (goal for 1-247: at most 20 s)\n", f.scanFrom,
                f.scanTo, f.scanSeconds, f.scanFound);
    std::printf("  watch round over %d sensors: %.1f ms (median of %d); the same frames on the wire %.1f ms; "
                "%.2fx (goal: at most 1.3x)\n",
                f.sensors, f.roundMs, f.rounds, f.wireRoundMs, f.roundMs / f.wireRoundMs);
}

int runBusMode(int argc, char** argv)
{
    const Arguments arguments({argv + 2, argv + argc});
    if (!arguments.valid()) {
        std::fprintf(stderr, "bus: %s\n", arguments.error().c_str());
        return 2;
    }
    const RunContext context{{}, arguments.text("sim", TV4182E_SIM_PATH), arguments.text("cli", TV4182E_CLI_PATH),
                             arguments.text("values", "2534,4512,100,101,250,3599"), {}};
    const BusFigures figures =
        runBusFigures(context, int(arguments.number("scan-to", 247)), int(arguments.number("bus-rounds", 5)));
    printBusFigures(figures);
    // Exit codes: 2 for bad options, 1 when a measurement failed, 0 otherwise.
    return figures.ran ? 0 : 1;
}
