#pragma once

#include "bridge/bridge_config.h"
#include "bridge/poll_outcome.h"

#include <QThread>

#include <functional>
#include <map>
#include <memory>

// Polls one bus in a thread of its own through the bus engine
// (bus/bus_poller.h), so that a slow gateway or a dead sensor never delays
// another bus: the master waits for each reply in turn (blocking), and one
// bus's waits are its own. What the engine gives is worded here for the log.
//
// The listener's functions are called from the bus's thread; they hand
// what they get to the service's thread.
class BusThread {
public:
    struct Listener {
        std::function<void(PollOutcome)> outcome;
        std::function<void(BusNotice)> notice;
    };

    // `known`: what the service knew of each sensor before (a reload), so
    // that a sensor offline stays offline until it answers.
    BusThread(BusSettings bus, int generation, std::map<std::uint8_t, Availability> known, Listener listener);
    ~BusThread();
    BusThread(const BusThread&) = delete;
    BusThread& operator=(const BusThread&) = delete;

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
