#include "cli/stop_signals.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <poll.h>

namespace {

volatile std::sig_atomic_t g_stopRequested = 0;

extern "C" void onStopSignal(int)
{
    g_stopRequested = 1;
}

sigset_t g_unblocked;
sigset_t g_previousMask;
struct sigaction g_previousInt;
struct sigaction g_previousTerm;

}  // namespace

StopSignals::StopSignals()
{
    g_stopRequested = 0;
    sigset_t stopSet;
    sigemptyset(&stopSet);
    sigaddset(&stopSet, SIGINT);
    sigaddset(&stopSet, SIGTERM);
    // Held back from here on, except inside the wait below, which lets them
    // in atomically: a signal that comes just before the wait ends it at once.
    sigprocmask(SIG_BLOCK, &stopSet, &g_previousMask);
    g_unblocked = g_previousMask;
    sigdelset(&g_unblocked, SIGINT);
    sigdelset(&g_unblocked, SIGTERM);

    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &g_previousInt);
    sigaction(SIGTERM, &action, &g_previousTerm);
}

StopSignals::~StopSignals()
{
    sigaction(SIGINT, &g_previousInt, nullptr);
    sigaction(SIGTERM, &g_previousTerm, nullptr);
    sigprocmask(SIG_SETMASK, &g_previousMask, nullptr);
}

bool StopSignals::waitUntil(std::chrono::steady_clock::time_point deadline)
{
    while (g_stopRequested == 0) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            return true;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        const timespec wait{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
        if (ppoll(nullptr, 0, &wait, &g_unblocked) < 0 && errno != EINTR)
            return true;
    }
    return false;
}
