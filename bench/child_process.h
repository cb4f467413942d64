#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

// What a finished child used, as wait4 reports it.
struct ChildUsage {
    bool exitedNormally = false;
    int exitCode = -1;
    double cpuSeconds = 0;    // user + system
    long peakResidentKb = 0;  // ru_maxrss
};

// One program started by the benchmark, its standard output going to a file.
// A child still running when this object goes is stopped with SIGTERM.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // `environment` holds "NAME=value" entries added to (or replacing those
    // of) this process's environment.
    bool start(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment, const std::string& outputPath, std::string& error);

    bool running() const { return m_pid > 0; }
    // Its peak resident memory so far (VmHWM), while it runs; else 0.
    long peakResidentNowKb() const;
    void signal(int number) const;

    // Waits until the child ends; returns nothing if it has not within `limit`.
    bool waitFor(std::chrono::milliseconds limit);
    const ChildUsage& usage() const { return m_usage; }

private:
    pid_t m_pid = -1;
    ChildUsage m_usage;
};

// A file's text, or empty when it cannot be read.
std::string fileText(const std::string& path);

// The executable `name` in a folder of PATH, or empty when there is none.
std::string programOnPath(const std::string& name);
