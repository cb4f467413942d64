/*
 * Opens the serial link raw at 9600 baud, then for each poll sleeps to the next absolute deadline
 * on the monotonic clock, writes the fixed request and counts the reply if all its bytes arrive in
 * time. Deadlines advance from the first clock reading, not from each wake-up, so a late poll does
 * not push the later ones back. CPU time is read before and after the loop only, so opening the
 * port is left out of polling_cpu_s.
 */
#include "bare_poller.h"

#include "arguments.h"
#include "process_usage.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

// Address 1, function 3, registers 0 to 5, CRC.
constexpr std::uint8_t kRequest[] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x06, 0xC5, 0xC8};
constexpr int kReplyBytes = 17;
constexpr long kNsPerSecond = 1'000'000'000;

// Carries whole seconds out of tv_nsec so it stays below one second: 980,000,000 plus a 50 ms
// period gives one more second and 30,000,000.
void advance(timespec& deadline, long nanoseconds)
{
    deadline.tv_nsec += nanoseconds;
    deadline.tv_sec += deadline.tv_nsec / kNsPerSecond;
    deadline.tv_nsec %= kNsPerSecond;
}

// Reads until a whole reply is in or `waitMs` passes without a byte.
bool readReply(int fd, int waitMs)
{
    std::uint8_t buffer[64];
    int received = 0;
    // Only bytes are counted, so a reply split over several reads still completes.
    while (received < kReplyBytes) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, waitMs) <= 0)
            return false;
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count <= 0)
            return false;
        received += int(count);
    }
    return true;
}

}  // namespace

int runBarePoller(int argc, char** argv)
{
    const Arguments arguments({argv + 2, argv + argc});
    if (!arguments.valid()) {
        std::cerr << "bare: " << arguments.error() << '\n';
        return 2;
    }
    const long periodNs = long(arguments.number("period", 50)) * 1'000'000;
    const int polls = int(arguments.number("polls", 1000));
    const int fd = ::open(arguments.text("link").c_str(), O_RDWR | O_NOCTTY);
    termios settings{};
    if (fd < 0 || ::tcgetattr(fd, &settings) != 0) {
        std::cerr << "bare: cannot open " << arguments.text("link") << '\n';
        return 1;
    }
    ::cfmakeraw(&settings);
    ::cfsetspeed(&settings, B9600);
    ::tcsetattr(fd, TCSANOW, &settings);

    timespec deadline{};
    ::clock_gettime(CLOCK_MONOTONIC, &deadline);
    int replies = 0;
    const double cpuAtStart = ownUsage().cpuSeconds;
    for (int poll = 0; poll < polls; ++poll) {
        advance(deadline, periodNs);
        while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
        }
        if (::write(fd, kRequest, sizeof kRequest) != sizeof kRequest)
            break;
        // Waits up to half the period for each byte: a 50 ms period gives 25 ms.
        if (readReply(fd, int(periodNs / 2'000'000)))
            ++replies;
    }
    const double pollingCpu = ownUsage().cpuSeconds - cpuAtStart;
    ::close(fd);
    std::cout << "polls " << polls << '\n' << "replies " << replies << '\n' << "polling_cpu_s " << pollingCpu << '\n';
    return 0;
}
