#pragma once

#include <cstdint>

// Whether a sensor answers, as its readings tell: online at its first
// answer, offline after kMissesToOffline readings in a row without one,
// unknown before either.
enum class Availability { Unknown, Online, Offline };

// What a bus's poller keeps of one sensor between rounds. An offline sensor
// is tried less and less often (every 2, 4, 8… rounds, up to `longestGap`),
// so that a dead sensor does not eat the bus's time; it is online again at
// its next answer. With a longest gap of 1 it is tried every round.
class SensorHealth {
public:
    static constexpr int kMissesToOffline = 3;

    explicit SensorHealth(std::int64_t longestGap, Availability known = Availability::Unknown);

    bool dueAt(std::int64_t round) const { return round >= m_nextTry; }
    // Each returns whether the availability changed.
    bool answered();
    bool missed(std::int64_t round);
    // Tried at the next round whatever the gap: the line is back.
    void tryAgainNow() { m_nextTry = 0; }

    Availability availability() const { return m_availability; }
    bool offline() const { return m_availability == Availability::Offline; }

private:
    std::int64_t m_longestGap;
    Availability m_availability;
    int m_misses = 0;
    std::int64_t m_gap = 1;
    std::int64_t m_nextTry = 0;
};
