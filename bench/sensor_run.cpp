/*
 * Starts the virtual sensor as a child process in a temporary work folder, waits for its "ready"
 * line, reads back what it serves and stops it. A WorkFolder must outlive every SensorRun that
 * holds it by reference, start comes before served, and stop comes before the timestamp file is
 * read.
 */
#include "sensor_run.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr auto kStartLimit = 10s;
constexpr auto kStopLimit = 10s;
constexpr auto kLookStep = 2ms;

}  // namespace

WorkFolder::WorkFolder()
{
    // mkdtemp replaces the trailing XXXXXX in place; on failure m_path stays empty and valid() is
    // false.
    const std::filesystem::path base = std::filesystem::temp_directory_path() / "tv4182e-bench-XXXXXX";
    std::string pattern = base.string();
    if (::mkdtemp(pattern.data()))
        m_path = pattern;
}

WorkFolder::~WorkFolder()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (valid()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
}

SensorRun::SensorRun(std::string simPath, const WorkFolder& folder)
    : m_simPath(std::move(simPath)), m_folder(folder)
{
}

bool SensorRun::start(const SensorSetup& setup, std::string& error)
{
    std::vector<std::string> arguments{"--baud", std::to_string(setup.baud), "--values", setup.values,
                                       "--timestamps", timestampsPath()};
    // With no listen address the sensor publishes COM4 in the work folder; these place arguments
    // go first, e.g. "--dir F --port 4 --baud 9600 ...".
    const std::vector<std::string> where = setup.listen.empty()
                                               ? std::vector<std::string>{"--dir", m_folder.path(), "--port", "4"}
                                               : std::vector<std::string>{"--listen", setup.listen};
    arguments.insert(arguments.begin(), where.begin(), where.end());
    if (setup.paced)
        arguments.push_back("--paced");
    for (const std::string& sensor : setup.moreSensors) {
        arguments.push_back("--sensor");
        arguments.push_back(sensor);
    }
    if (setup.exitAfter) {
        arguments.push_back("--exit-after");
        arguments.push_back(std::to_string(*setup.exitAfter));
    }
    const std::string output = m_folder.file("sensor.out");
    if (!m_process.start(m_simPath, arguments, {}, output, error))
        return false;
    // It says "ready <link>" once the link exists (or it listens), a whole line.
    const auto giveUp = std::chrono::steady_clock::now() + kStartLimit;
    // Both checks are needed, since the sensor may have written "ready " but not yet the rest of
    // the line.
    const auto ready = [&] {
        const std::string said = fileText(output);
        return said.rfind("ready ", 0) == 0 && said.find('\n') != std::string::npos;
    };
    while (!ready()) {
        // Gives up when the child has ended or 10 s have passed, looking again every 2 ms.
        if (!m_process.running() || m_process.waitFor(0ms) || std::chrono::steady_clock::now() > giveUp) {
            error = "the virtual sensor did not start";
            return false;
        }
        std::this_thread::sleep_for(kLookStep);
    }
    return true;
}

std::string SensorRun::served() const
{
    const std::string said = fileText(m_folder.file("sensor.out"));
    const std::string line = said.substr(0, said.find('\n'));
    // Strips the six characters of "ready ", so "ready X\n..." gives X; any other first line gives
    // an empty string.
    return line.rfind("ready ", 0) == 0 ? line.substr(6) : std::string();
}

void SensorRun::stop()
{
    m_process.signal(SIGTERM);
    // Escalates to SIGKILL only when SIGTERM has not ended it within 10 s.
    if (!m_process.waitFor(kStopLimit)) {
        m_process.signal(SIGKILL);
        m_process.waitFor(kStopLimit);
    }
}
