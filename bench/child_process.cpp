/*
 * Spawns benchmark children with posix_spawn, their standard output sent to a file and their
 * environment merged from this process's, and collects their end through a polling wait4 loop that
 * records exit status, CPU time and peak memory. start must succeed before waitFor, signal or
 * peakResidentNowKb have anything to act on. After a recorded end m_pid is -1, so running() is
 * false and a later waitFor returns true at once without touching usage. fileText and
 * programOnPath are small helpers the runs use for output and lookups.
 */
#include "child_process.h"

#include "process_usage.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using namespace std::chrono_literals;

// How often a wait looks whether the child has ended.
constexpr auto kWaitStep = 2ms;

// Drops each inherited entry whose name matches one in extra and appends extra at the end, so
// extra "PATH=/x" replaces the inherited PATH; an entry with no '=' is compared whole.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& extra)
{
    std::vector<std::string> merged;
    const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (char** entry = environ; *entry; ++entry) {
        const std::string existing(*entry);
        bool replaced = false;
        for (const std::string& added : extra)
            replaced = replaced || nameOf(added) == nameOf(existing);
        if (!replaced)
            merged.push_back(existing);
    }
    merged.insert(merged.end(), extra.begin(), extra.end());
    return merged;
}

// The pointers point into the strings' own buffers, so they are valid only while `strings` lives
// unchanged; the trailing null ends the list as posix_spawn expects.
std::vector<char*> pointersTo(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& text : strings)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ChildProcess::~ChildProcess()
{
    if (!running())
        return;
    signal(SIGTERM);
    // SIGTERM gets five seconds, then SIGKILL another five.
    if (!waitFor(5s)) {
        signal(SIGKILL);
        waitFor(5s);
    }
}

bool ChildProcess::start(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment, const std::string& outputPath,
                         std::string& error)
{
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp = mergedEnvironment(environment);
    std::vector<char*> argvPointers = pointersTo(argv);
    std::vector<char*> envpPointers = pointersTo(envp);

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0644);
    // The program path is used as given, with no PATH search, and is also argv[0].
    const int failure =
        ::posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argvPointers.data(), envpPointers.data());
    ::posix_spawn_file_actions_destroy(&actions);
    if (failure != 0) {
        // Reset so running() stays false after a failed start.
        m_pid = -1;
        error = "cannot start " + program + ": " + std::strerror(failure);
        return false;
    }
    return true;
}

void ChildProcess::signal(int number) const
{
    if (running())
        ::kill(m_pid, number);
}

long ChildProcess::peakResidentNowKb() const
{
    return running() ? residentHighWaterKb(std::to_string(m_pid)) : 0;
}

bool ChildProcess::waitFor(std::chrono::milliseconds limit)
{
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    while (running()) {
        int status = 0;
        rusage used{};
        const pid_t ended = ::wait4(m_pid, &status, WNOHANG, &used);
        // 0 from wait4 means the child still runs; its end or any error other than EINTR ends the
        // wait, and an error leaves exitedNormally false with usage taken from the zeroed rusage.
        if (ended == m_pid || (ended < 0 && errno != EINTR)) {
            const bool exited = ended == m_pid && WIFEXITED(status);
            m_pid = -1;
            m_usage.exitedNormally = exited;
            m_usage.exitCode = exited ? WEXITSTATUS(status) : -1;
            m_usage.cpuSeconds = double(used.ru_utime.tv_sec + used.ru_stime.tv_sec)
                                 + double(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
            m_usage.peakResidentKb = used.ru_maxrss;
            return true;
        }
        if (std::chrono::steady_clock::now() >= giveUp)
            return false;
        std::this_thread::sleep_for(kWaitStep);
    }
    return true;
}

std::string fileText(const std::string& path)
{
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string programOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return {};
}
