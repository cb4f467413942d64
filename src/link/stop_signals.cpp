#include "link/stop_signals.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalCount = sizeof kStopSignals / sizeof kStopSignals[0];

int g_pipe[2]{-1, -1};
volatile std::sig_atomic_t g_stopRequested = 0;
struct sigaction g_previous[kSignalCount];
bool g_installed[kSignalCount]{};

extern "C" void onStopSignal(int)
{
    const int savedErrno = errno;
    g_stopRequested = 1;
    const char wake = 0;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &wake, 1);
    errno = savedErrno;
}

void makeNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

}  // namespace

StopSignals::~StopSignals()
{
    for (int i = 0; i < kSignalCount; ++i) {
        if (g_installed[i])
            ::sigaction(kStopSignals[i], &g_previous[i], nullptr);
        g_installed[i] = false;
    }
    for (int& end : g_pipe) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

bool StopSignals::install()
{
    g_stopRequested = 0;
    if (::pipe(g_pipe) != 0)
        return false;
    makeNonBlocking(g_pipe[0]);
    makeNonBlocking(g_pipe[1]);

    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Reads and writes under way go on; the loops look at the flag between them.
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < kSignalCount; ++i) {
        if (::sigaction(kStopSignals[i], nullptr, &g_previous[i]) != 0)
            return false;
        if (g_previous[i].sa_handler == SIG_IGN)
            continue;
        if (::sigaction(kStopSignals[i], &action, nullptr) != 0)
            return false;
        g_installed[i] = true;
    }
    return true;
}

int StopSignals::fd() const
{
    return g_pipe[0];
}

bool StopSignals::stopRequested() const
{
    return g_stopRequested != 0;
}

bool StopSignals::waitUntil(std::chrono::steady_clock::time_point deadline) const
{
    while (g_stopRequested == 0) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            return true;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        const timespec wait{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
        pollfd readable{g_pipe[0], POLLIN, 0};
        if (::ppoll(&readable, 1, &wait, nullptr) < 0 && errno != EINTR)
            return true;
    }
    return false;
}
