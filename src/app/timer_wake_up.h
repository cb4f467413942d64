#pragma once

#include <QObject>

#include <cstdint>

class QSocketNotifier;
class QTimer;

// Qt's event loop sleeps in whole milliseconds, rounded up, so a precise
// timer still fires up to a millisecond late. This wakes the loop on the
// timer's own deadline instead: a Linux timer descriptor is armed a few
// microseconds after each instant the timer is due, and its wake-up is read
// and dropped; the timer itself still does the work. Elsewhere it does
// nothing and the timer keeps Qt's grain.
class TimerWakeUp final : public QObject {
public:
    // Follows `timer`'s ticks; started() and stopped() mark the rest.
    explicit TimerWakeUp(QTimer& timer);
    ~TimerWakeUp() override;

    // Right after the timer was started, and after it was stopped.
    void started();
    void stopped();

private:
    void arm(std::int64_t deadlineNs);
    void onTick();

    QTimer& m_timer;
    int m_descriptor = -1;
    QSocketNotifier* m_notifier = nullptr;
    std::int64_t m_deadlineNs = 0;
};
