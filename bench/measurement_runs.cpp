/*
 * Runs each measured program as a child against its own simulated sensor in a fresh WorkFolder and
 * turns what they leave behind into result structs. The sensor's rx and tx timestamp files give
 * cadence and reply times, the child's "name value" output gives its own figures, and wait4 usage
 * gives whole-process CPU and memory. The sensor is stopped once the child has ended or, for the
 * peer, waited for until it leaves after its replies. Our window and idle runs re-launch this
 * executable in poll or idle mode with comm.set naming the baud rate.
 */
#include "measurement_runs.h"

#include "process_usage.h"
#include "timestamp_files.h"

#include "protocol/crc16.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

using namespace std::chrono_literals;

namespace {

// Room for start-up, the last reply and a slow machine, beyond the polls themselves.
constexpr auto kRunSlack = 30s;

}  // namespace

std::chrono::milliseconds runLimit(int periodMs, int polls)
{
    // Three times the nominal polling time plus 30 s: 50 ms times 1000 polls allows 150 s + 30 s =
    // 180 s.
    return std::chrono::milliseconds{3LL * periodMs * polls} + kRunSlack;
}

// What the sensor answers to 01 03 00 00 00 06: its six measurements.
std::string expectedReplyHex(const std::string& values)
{
    std::vector<std::uint8_t> reply{0x01, 0x03, 0x0C};
    std::istringstream list(values);
    std::string item;
    while (std::getline(list, item, ',')) {
        const int value = std::stoi(item);
        // Each value becomes two bytes, high byte first: 2534 is 0x09E6, giving "09E6" in the hex;
        // bits above 16 are dropped.
        reply.push_back(std::uint8_t(value >> 8));
        reply.push_back(std::uint8_t(value & 0xFF));
    }
    appendCrc(reply);
    std::string hex;
    for (const std::uint8_t byte : reply) {
        char digits[3];
        // Two upper-case hex digits per byte; digits holds them and the terminating null.
        std::snprintf(digits, sizeof digits, "%02X", byte);
        hex += digits;
    }
    return hex;
}

namespace {

// The window modes run headless unless the caller chose a platform.
std::vector<std::string> windowEnvironment(const WorkFolder& folder)
{
    std::vector<std::string> environment{"TV4182E_PORT_DIR=" + folder.path()};
    // Platform and runtime folder are added only when this process lacks them, so the caller's own
    // choice passes to the child unchanged through the merged environment.
    if (!std::getenv("QT_QPA_PLATFORM"))
        environment.push_back("QT_QPA_PLATFORM=offscreen");
    // Qt wants a private runtime folder; the work folder is one (mode 0700).
    if (!std::getenv("XDG_RUNTIME_DIR"))
        environment.push_back("XDG_RUNTIME_DIR=" + folder.path());
    return environment;
}

bool ranCleanly(const ChildProcess& child)
{
    return child.usage().exitedNormally && child.usage().exitCode == 0;
}

// How another poller's run ends: the bare poller stops after its polls; the
// peer polls until it is interrupted, once the sensor has left after as many replies.
enum class PollerEnd { ByItself, WhenSensorLeaves };

OtherPolling runOtherPoller(const RunContext& context, const std::string& program,
                            const std::function<std::vector<std::string>(const std::string& link)>& arguments,
                            int periodMs, int polls, PollerEnd end)
{
    OtherPolling result;
    WorkFolder folder;
    SensorRun sensor(context.simPath, folder);
    SensorSetup setup;
    setup.values = context.values;
    // The sensor leaves after as many replies as polls, which is what ends a peer that would
    // otherwise keep polling.
    if (end == PollerEnd::WhenSensorLeaves)
        setup.exitAfter = polls;
    if (!folder.valid() || !sensor.start(setup, result.problem)) {
        result.problem = "no sensor: " + result.problem;
        return result;
    }
    ChildProcess poller;
    // A failed start leaves problem as the spawn error and ran false.
    if (!poller.start(program, arguments(sensor.linkPath()), {}, folder.file("poller.out"), result.problem))
        return result;
    if (end == PollerEnd::WhenSensorLeaves) {
        const bool sensorLeft = sensor.waitForExit(runLimit(periodMs, polls));
        // SIGINT is sent even when the sensor did not leave in time, so the peer is stopped in
        // either case before the run is judged.
        poller.signal(SIGINT);
        if (!poller.waitFor(10s) || !sensorLeft) {
            result.problem = sensorLeft ? "it did not stop" : "it did not make its polls";
            return result;
        }
    } else {
        const bool ended = poller.waitFor(runLimit(periodMs, polls));
        // The sensor is stopped only after the poller has ended, so it answers for the whole run.
        sensor.stop();
        if (!ended || !ranCleanly(poller)) {
            result.problem = ended ? "it failed" : "it did not finish";
            return result;
        }
    }
    result.cadence = cadenceOf(readTimestamps(sensor.timestampsPath(), "rx"), periodMs);
    result.cpuSeconds = poller.usage().cpuSeconds;
    const std::map<std::string, double> figures = parseFigures(fileText(folder.file("poller.out")));
    const auto polling = figures.find("polling_cpu_s");
    // A poller whose output has no polling_cpu_s line gets its whole-process CPU time here.
    result.pollingCpuSeconds = polling != figures.end() ? polling->second : result.cpuSeconds;
    result.peakResidentKb = poller.usage().peakResidentKb;
    result.ran = true;
    return result;
}

}  // namespace

bool writeCommSet(const WorkFolder& folder, int baud)
{
    std::ofstream file(folder.file("comm.set"), std::ios::binary);
    // The stream's state after the write is returned, so a folder that cannot be written stops the
    // run before the sensor starts.
    file << "4," << baud << "\r\n";
    return bool(file);
}

std::map<std::string, double> parseFigures(const std::string& text)
{
    std::map<std::string, double> figures;
    std::istringstream lines(text);
    std::string name;
    double value = 0;
    // Reads whitespace-separated name-value pairs until one fails to parse: "polls 1000\nreplies
    // 998" gives two entries, and a repeated name keeps its last value.
    while (lines >> name >> value)
        figures[name] = value;
    return figures;
}

OurPolling runOurPolling(const RunContext& context, const SensorSetup& sensorSetup, int periodMs, int polls,
                         bool hidden, bool withTrend)
{
    OurPolling result;
    WorkFolder folder;
    SensorRun sensor(context.simPath, folder);
    // The caller's setup is kept except for values, which always come from the context so that
    // expectedReplyHex matches what the sensor sends.
    SensorSetup setup = sensorSetup;
    setup.values = context.values;
    if (!folder.valid() || !writeCommSet(folder, setup.baud) || !sensor.start(setup, result.problem)) {
        result.problem = "no sensor: " + result.problem;
        return result;
    }

    ChildProcess window;
    // The child is this benchmark in poll mode; --expect carries the hex reply the sensor will
    // send, and --times names the file its tick, handled and painted timestamps go to.
    const std::vector<std::string> arguments{"poll",     "--settings", folder.file("comm.set"),
                                             "--period", std::to_string(periodMs),
                                             "--polls",  std::to_string(polls),
                                             "--expect", expectedReplyHex(context.values),
                                             "--times",  folder.file("window-times.log"),
                                             "--hidden", hidden ? "1" : "0",
                                             "--trend",  withTrend ? "1" : "0"};
    if (!window.start(context.selfPath, arguments, windowEnvironment(folder), folder.file("poll.out"),
                      result.problem))
        return result;
    const bool ended = window.waitFor(runLimit(periodMs, polls));
    sensor.stop();
    if (!ended || !ranCleanly(window)) {
        result.problem = ended ? "the polling window failed" : "the polling window did not finish";
        return result;
    }

    const std::map<std::string, double> figures = parseFigures(fileText(folder.file("poll.out")));
    // at throws std::out_of_range when the child printed no such figure.
    result.polls = int(figures.at("polls"));
    result.decoded = int(figures.at("decoded"));
    result.messageBoxes = int(figures.at("message_boxes"));
    result.pollingCpuSeconds = figures.at("polling_cpu_s");
    result.wholeCpuSeconds = window.usage().cpuSeconds;
    result.peakResidentKb = window.usage().peakResidentKb;
    const std::vector<std::int64_t> arrivals = readTimestamps(sensor.timestampsPath(), "rx");
    const std::vector<std::int64_t> ticks = readTimestamps(folder.file("window-times.log"), "tick");
    result.cadence = cadenceOf(arrivals, periodMs);
    // ticks measures the window's own timer against the period, cadence the requests as the sensor
    // received them.
    result.ticks = cadenceOf(ticks, periodMs);
    // Tick i sent request i only when none went missing.
    if (arrivals.size() == ticks.size())
        result.requestDelay = delaysOf(ticks, arrivals);
    const std::vector<std::int64_t> repliesWritten = readTimestamps(sensor.timestampsPath(), "tx");
    // Both latencies start at the reply's last byte written: one ends at the window's handling of
    // it, the other at the paint after it.
    result.latency = latencyOf(repliesWritten, readTimestamps(folder.file("window-times.log"), "handled"));
    result.screenLatency = latencyOf(repliesWritten, readTimestamps(folder.file("window-times.log"), "painted"));
    result.ran = true;
    return result;
}

OtherPolling runPeerPolling(const RunContext& context, const std::string& peerPath, int periodMs, int polls)
{
    // Holding registers (function 3) 0 to 5 of address 1, 9600 baud, no
    // parity, as our window asks for them; -r 1 is register 0 in its 1-based
    // numbering. Its output goes to a file nobody reads.
    const auto arguments = [periodMs](const std::string& link) {
        return std::vector<std::string>{"-m", "rtu", "-a", "1", "-b", "9600", "-P", "none", "-t", "4", "-r", "1",
                                        "-c", "6", "-l", std::to_string(periodMs), "-o", "1", link};
    };
    return runOtherPoller(context, peerPath, arguments, periodMs, polls, PollerEnd::WhenSensorLeaves);
}

OtherPolling runBarePolling(const RunContext& context, int periodMs, int polls)
{
    const auto arguments = [periodMs, polls](const std::string& link) {
        return std::vector<std::string>{"bare", "--link", link, "--period", std::to_string(periodMs), "--polls",
                                        std::to_string(polls)};
    };
    // The bare poller is this executable's bare mode, which stops by itself after --polls.
    return runOtherPoller(context, context.selfPath, arguments, periodMs, polls, PollerEnd::ByItself);
}

OtherPolling runCliPolling(const RunContext& context, int periodMs, int polls)
{
    // The device path as given: no ports folder is involved.
    const auto arguments = [periodMs, polls](const std::string& link) {
        return std::vector<std::string>{"--port", link, "--format", "csv", "watch", "--period",
                                        std::to_string(periodMs), "--count", std::to_string(polls)};
    };
    return runOtherPoller(context, context.cliPath, arguments, periodMs, polls, PollerEnd::ByItself);
}

IdleWindow runIdleWindow(const RunContext& context, int idleSeconds)
{
    IdleWindow result;
    WorkFolder folder;
    SensorRun sensor(context.simPath, folder);
    SensorSetup setup;
    setup.values = context.values;
    if (!folder.valid() || !writeCommSet(folder, setup.baud) || !sensor.start(setup, result.problem)) {
        result.problem = "no sensor: " + result.problem;
        return result;
    }
    ChildProcess window;
    // Taken just before the spawn and passed as --launched-at, so first_paint_ms in the child
    // includes its process start-up.
    const std::int64_t launchedAt = monotonicNs();
    const std::vector<std::string> arguments{"idle", "--settings", folder.file("comm.set"), "--idle-seconds",
                                             std::to_string(idleSeconds), "--launched-at", std::to_string(launchedAt)};
    if (!window.start(context.selfPath, arguments, windowEnvironment(folder), folder.file("idle.out"),
                      result.problem))
        return result;
    // The idle time plus the same 30 s slack as the polling runs.
    const bool ended = window.waitFor(std::chrono::seconds{idleSeconds} + kRunSlack);
    sensor.stop();
    if (!ended || !ranCleanly(window)) {
        result.problem = ended ? "the idle window failed" : "the idle window did not finish";
        return result;
    }
    // These figures are kept as printed, without the at checks used for polling.
    result.figures = parseFigures(fileText(folder.file("idle.out")));
    result.ran = true;
    return result;
}
