#include "app/timer_wake_up.h"

#include <QSocketNotifier>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>
#endif

namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;
constexpr std::int64_t kNsPerSecond = 1'000'000'000;

#ifdef Q_OS_LINUX
std::int64_t monotonicNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * kNsPerSecond + now.tv_nsec;
}
#endif

}  // namespace

TimerWakeUp::TimerWakeUp(QTimer& timer) : m_timer(timer)
{
#ifdef Q_OS_LINUX
    m_descriptor = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_descriptor < 0)
        return;
    m_notifier = new QSocketNotifier(qintptr(m_descriptor), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        std::uint64_t expirations = 0;
        // Only the wake-up counts; the timer fires by itself once awake.
        [[maybe_unused]] const ssize_t ignored = ::read(m_descriptor, &expirations, sizeof expirations);
    });
    connect(&m_timer, &QTimer::timeout, this, &TimerWakeUp::onTick);
#endif
}

TimerWakeUp::~TimerWakeUp()
{
#ifdef Q_OS_LINUX
    delete m_notifier;
    if (m_descriptor >= 0)
        ::close(m_descriptor);
#endif
}

void TimerWakeUp::started()
{
#ifdef Q_OS_LINUX
    // Qt took its start time just before this one, so each instant here
    // falls just after the timer's.
    arm(monotonicNs() + m_timer.interval() * kNsPerMs);
#endif
}

void TimerWakeUp::stopped()
{
    arm(0);
}

void TimerWakeUp::onTick()
{
#ifdef Q_OS_LINUX
    if (!m_timer.isActive())
        return;
    // The precise timer's next instant is one period after the last one,
    // or one period from now when it fell that far behind.
    const std::int64_t period = m_timer.interval() * kNsPerMs;
    const std::int64_t now = monotonicNs();
    std::int64_t next = m_deadlineNs + period;
    if (next < now)
        next = now + period;
    arm(next);
#endif
}

// 0 disarms.
void TimerWakeUp::arm(std::int64_t deadlineNs)
{
#ifdef Q_OS_LINUX
    if (m_descriptor < 0)
        return;
    m_deadlineNs = deadlineNs;
    itimerspec when{};
    when.it_value.tv_sec = time_t(deadlineNs / kNsPerSecond);
    when.it_value.tv_nsec = long(deadlineNs % kNsPerSecond);
    ::timerfd_settime(m_descriptor, TFD_TIMER_ABSTIME, &when, nullptr);
#else
    Q_UNUSED(deadlineNs);
#endif
}
