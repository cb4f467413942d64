#pragma once

#include "bridge/bridge_config.h"
#include "bridge/poll_outcome.h"

#include <QThread>

#include <functional>
#include <map>
#include <memory>

// Polls one bus in a thread of its own, so that a slow gateway or a dead
// sensor never delays another bus: the master waits for each reply in turn
// (blocking), and one bus's waits are its own. Round n starts at
// start + n × period and reads each sensor in turn; rounds whose time has
// passed are skipped. A line that will not open, or fails, is opened again
// at later rounds, less and less often (up to every 30 s), forever.
//
// The listener's functions are called from the poller's thread; they hand
// what they get to the service's thread.
class BusPoller {
public:
    struct Listener {
        std::function<void(PollOutcome)> outcome;
        std::function<void(BusNotice)> notice;
    };

    // `known`: what the service knew of each sensor before (a reload), so
    // that a sensor offline stays offline until it answers.
    BusPoller(BusSettings bus, int generation, std::map<std::uint8_t, Availability> known, Listener listener);
    ~BusPoller();
    BusPoller(const BusPoller&) = delete;
    BusPoller& operator=(const BusPoller&) = delete;

    void start();
    // Wakes every wait of the poller (the line's too): it ends at once,
    // whatever the timeouts.
    void wake() const;
    // Wakes it and waits for its thread to end.
    void stop();

    const BusSettings& bus() const { return m_bus; }

private:
    void run();

    BusSettings m_bus;
    int m_generation;
    std::map<std::uint8_t, Availability> m_known;
    Listener m_listener;
    int m_wake = -1;  // an eventfd, readable once stop() was called
    std::unique_ptr<QThread> m_thread;
};
