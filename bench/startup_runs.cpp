/*
 * Measures how long our program and a peer program take to map their first window on a private
 * Xvfb display, and how much memory each peaks at; then runs our window's poll mode on that
 * display, directly and through a Modbus TCP gateway. runStartups sets up one work folder, sensor
 * and display shared by all launches. Launches repeats launchOnce for one program and keeps
 * per-launch figures until its first error, and pollOnDisplay reads the figures the poll mode
 * prints.
 */
#include "startup_runs.h"

#include "figures.h"
#include "process_usage.h"
#include "virtual_display.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr auto kMapLimit = 20s;
// After its window is mapped a program paints it and finishes starting;
// its peak memory is read once it has sat idle this long.
constexpr auto kSettle = 2s;
constexpr auto kStopLimit = 5s;

struct Launch {
    double mappedMs = 0;
    double peakResidentMb = 0;
};

struct Program {
    std::string path;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::string outputPath;
};

// Times from just before the spawn to the first top-level map; the watch connects first so that an
// early map is not missed.
std::optional<Launch> launchOnce(const Program& program, const std::string& displayName, std::string& error)
{
    WindowMapWatch watch;
    if (!watch.connect(displayName, error))
        return std::nullopt;
    ChildProcess child;
    const std::int64_t startedNs = monotonicNs();
    if (!child.start(program.path, program.arguments, program.environment, program.outputPath, error))
        return std::nullopt;
    const std::optional<std::int64_t> mappedNs = watch.waitForMap(kMapLimit);
    if (!mappedNs) {
        error = "no window appeared";
        return std::nullopt;
    }
    std::this_thread::sleep_for(kSettle);
    // A program that quit during the settle time has no idle peak to read, so the launch fails.
    if (!child.running() || child.waitFor(0ms)) {
        error = "it ended by itself";
        return std::nullopt;
    }
    const long peakKb = child.peakResidentNowKb();
    child.signal(SIGTERM);
    if (!child.waitFor(kStopLimit)) {
        error = "it did not stop";
        return std::nullopt;
    }
    // E.g. 350,000,000 ns between spawn and map gives 350 ms, and 51,200 kB gives 50 MB; when the
    // live peak reads 0 or less, the exited child's recorded peak is used.
    return Launch{double(*mappedNs - startedNs) / 1e6, double(peakKb > 0 ? peakKb : child.usage().peakResidentKb) / 1024};
}

// Collects one program's launches; the first is a warm-up and not counted.
class Launches {
public:
    explicit Launches(Program program) : m_program(std::move(program)) {}

    void launch(const std::string& displayName, bool counted)
    {
        // The first failure sticks: m_problem receives launchOnce's error, and every later launch
        // of this program is skipped.
        if (!m_problem.empty())
            return;
        const std::optional<Launch> launch = launchOnce(m_program, displayName, m_problem);
        if (launch && counted) {
            m_mappedMs.push_back(launch->mappedMs);
            m_peakMb.push_back(launch->peakResidentMb);
        }
    }

    StartupFigures figures() const
    {
        StartupFigures result;
        result.problem = m_problem;
        // Ran only with no failure and at least one counted launch; both figures are medians of
        // the counted launches.
        result.ran = m_problem.empty() && !m_mappedMs.empty();
        result.launches = int(m_mappedMs.size());
        result.mappedMs = percentile(m_mappedMs, 0.5);
        result.peakResidentMb = percentile(m_peakMb, 0.5);
        return result;
    }

private:
    Program m_program;
    std::string m_problem;
    std::vector<double> m_mappedMs;
    std::vector<double> m_peakMb;
};

// HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR all point into the work folder, so each launch sees
// settings only from there.
std::vector<std::string> xEnvironment(const WorkFolder& folder, const std::string& displayName)
{
    // Neither program reads the settings of whoever runs the benchmark.
    return {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + displayName, "XDG_RUNTIME_DIR=" + folder.path(),
            "HOME=" + folder.path(), "XDG_CONFIG_HOME=" + folder.file("config")};
}

PolledOnDisplay pollOnDisplay(const RunContext& context, const WorkFolder& folder,
                              const std::vector<std::string>& environment, int periodMs, int polls)
{
    PolledOnDisplay result;
    result.periodMs = periodMs;
    ChildProcess window;
    const std::vector<std::string> arguments{"poll",     "--settings", folder.file("comm.set"),
                                             "--period", std::to_string(periodMs),
                                             "--polls",  std::to_string(polls),
                                             "--expect", expectedReplyHex(context.values),
                                             "--times",  folder.file("polled-times.log")};
    if (!window.start(context.selfPath, arguments, environment, folder.file("polled.out"), result.problem))
        return result;
    // Fails on timeout, on a signal or on a nonzero exit code; figures from such a run are not
    // read.
    if (!window.waitFor(runLimit(periodMs, polls)) || !window.usage().exitedNormally || window.usage().exitCode != 0) {
        result.problem = "the polling window failed";
        return result;
    }
    // The poll mode prints "name value" lines; peak_hwm_kb is in kB, so 40,960 becomes 40 MB.
    const std::map<std::string, double> figures = parseFigures(fileText(folder.file("polled.out")));
    if (!figures.count("peak_hwm_kb") || !figures.count("polls")) {
        result.problem = "it printed no figures";
        return result;
    }
    result.polls = int(figures.at("polls"));
    result.peakResidentMb = figures.at("peak_hwm_kb") / 1024;
    result.ran = true;
    return result;
}

// The window polling a sensor behind a Modbus TCP gateway: COM5 of a
// folder of its own names the gateway, and comm.set there names COM5.
PolledOnDisplay pollThroughGateway(const RunContext& context, const std::string& displayName, int periodMs, int polls)
{
    PolledOnDisplay result;
    // A folder and sensor of its own, so the gateway's COM5 and comm.set do not disturb the folder
    // used for the launches.
    WorkFolder folder;
    SensorRun sensor(context.simPath, folder);
    SensorSetup setup;
    setup.values = context.values;
    // Port 0 lets the system pick a free port; served() then reports the address actually used.
    setup.listen = "tcp://127.0.0.1:0";
    std::error_code linkError;
    if (!folder.valid() || !sensor.start(setup, result.problem)) {
        result.problem = "no gateway: " + result.problem;
        return result;
    }
    // The COM5 symlink holds the gateway address as its target text rather than pointing at a
    // file.
    std::filesystem::create_symlink(sensor.served(), folder.file("COM5"), linkError);
    std::ofstream commSet(folder.file("comm.set"), std::ios::binary);
    commSet << "5,9600\r\n";
    commSet.close();
    // One check covers both steps: a failed symlink or a failed write of comm.set.
    if (linkError || !commSet) {
        result.problem = "cannot name the gateway COM5";
        return result;
    }
    std::vector<std::string> environment = xEnvironment(folder, displayName);
    environment.push_back("TV4182E_PORT_DIR=" + folder.path());
    return pollOnDisplay(context, folder, environment, periodMs, polls);
}

}  // namespace

StartupComparison runStartups(const RunContext& context, const std::string& peerPath, int launches, int periodMs,
                              int polls)
{
    StartupComparison result;
    WorkFolder folder;
    SensorRun sensor(context.simPath, folder);
    SensorSetup setup;
    setup.values = context.values;
    std::string problem;
    // Each condition runs only if the ones before it passed, so the sensor starts only with a
    // valid folder and a written comm.set.
    if (!folder.valid() || !writeCommSet(folder, setup.baud) || !sensor.start(setup, problem)) {
        result.problem = "no sensor: " + problem;
        return result;
    }
    VirtualDisplay display(folder);
    if (!display.start(problem)) {
        result.problem = problem;
        return result;
    }

    // The program reads comm.set from its own folder, so a copy runs from the work folder.
    const std::string ourCopy = folder.file("tv4182e");
    std::error_code copyError;
    std::filesystem::copy_file(context.programPath, ourCopy, copyError);
    if (copyError) {
        result.problem = "cannot copy " + context.programPath + ": " + copyError.message();
        return result;
    }
    std::vector<std::string> ourEnvironment = xEnvironment(folder, display.name());
    ourEnvironment.push_back("TV4182E_PORT_DIR=" + folder.path());
    // Only our program gets TV4182E_PORT_DIR, so its ports folder is the work folder where COM4 is
    // published.
    Launches ours({ourCopy, {}, ourEnvironment, folder.file("ours.out")});
    Launches peer({peerPath, {}, xEnvironment(folder, display.name()), folder.file("peer.out")});

    // Taking turns, so that the machine's mood meets both alike.
    for (int i = 0; i <= launches; ++i) {
        // i runs from 0 to launches, so launches = 5 gives six launches of each, the one at i = 0
        // a warm-up; ours and the peer alternate.
        ours.launch(display.name(), i > 0);
        if (!peerPath.empty())
            peer.launch(display.name(), i > 0);
    }
    result.ours = ours.figures();
    // With no peer path the peer is reported as not run, with the problem "not installed".
    result.peer = peerPath.empty() ? StartupFigures{false, "not installed"} : peer.figures();
    // polls = 0 skips both polled runs, leaving them not ran and with empty problems.
    if (polls > 0) {
        result.polled = pollOnDisplay(context, folder, ourEnvironment, periodMs, polls);
        result.polledThroughGateway = pollThroughGateway(context, display.name(), periodMs, polls);
    }
    return result;
}
