/*
 * Reads this process's clocks and resource use from the kernel. clockNs turns a POSIX clock
 * reading into one nanosecond count, which monotonicNs and sinceProcessStartNs build on. ownUsage
 * sums user and system CPU time from getrusage and reads the peak resident size and context
 * switches from the same call. residentHighWaterKb and sinceProcessStartNs parse /proc text files
 * and return 0 or a bad reading rather than failing when the file has something unexpected.
 */
#include "process_usage.h"

#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace {

std::int64_t clockNs(clockid_t clock)
{
    timespec now{};
    ::clock_gettime(clock, &now);
    // Seconds are scaled to nanoseconds before tv_nsec is added, so 3 s and 250 ns give
    // 3'000'000'250.
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

std::int64_t monotonicNs()
{
    return clockNs(CLOCK_MONOTONIC);
}

UsageReading ownUsage()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    UsageReading reading;
    // The microsecond parts of user and system time are added first and may sum past a second;
    // dividing the sum by 1e6 still gives the right fraction, so 0.7 s plus 0.6 s gives 1.3 s.
    reading.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                         + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    reading.peakResidentKb = usage.ru_maxrss;
    reading.contextSwitches = usage.ru_nvcsw + usage.ru_nivcsw;
    return reading;
}

long residentHighWaterKb(const std::string& process)
{
    std::ifstream status("/proc/" + process + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // rfind at position 0 only matches a prefix. The rest of a line such as "VmHWM:   5120 kB"
        // begins with blanks, which stol skips, and stol stops at the unit, giving 5120.
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

std::int64_t sinceProcessStartNs()
{
    // Field 22 of /proc/self/stat, in clock ticks since boot. The command
    // name (field 2) may hold blanks, so count from its closing parenthesis.
    std::ifstream file("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // rfind finds the last ')', since the name may itself hold one, and the +2 skips it and the
    // blank after it, so the stream begins at field 3.
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string field;
    // This reads and discards fields 3 to 21, 19 fields in all, leaving field 22 next.
    for (int index = 3; index < 22; ++index)
        rest >> field;
    long long startTicks = 0;
    rest >> startTicks;
    // Start ticks count in units of the clock-tick rate; at 100 ticks a second, 4321 ticks become
    // 43.21 s, hence the 10 ms steps.
    const std::int64_t startNs = startTicks * 1'000'000'000 / ::sysconf(_SC_CLK_TCK);
    return clockNs(CLOCK_BOOTTIME) - startNs;
}
