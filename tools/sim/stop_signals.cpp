#include "stop_signals.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace sim {

namespace {

int g_pipe[2]{-1, -1};
volatile std::sig_atomic_t g_stopRequested = 0;

extern "C" void onStopSignal(int)
{
    g_stopRequested = 1;
    const char wake = 0;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &wake, 1);
}

void makeNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

}  // namespace

StopSignals::~StopSignals()
{
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    for (int& end : g_pipe) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

bool StopSignals::install()
{
    if (::pipe(g_pipe) != 0)
        return false;
    makeNonBlocking(g_pipe[0]);
    makeNonBlocking(g_pipe[1]);

    struct sigaction action{};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0;
}

int StopSignals::fd() const
{
    return g_pipe[0];
}

bool StopSignals::stopRequested() const
{
    return g_stopRequested != 0;
}

}  // namespace sim
