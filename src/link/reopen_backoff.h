#pragma once

#include <algorithm>
#include <chrono>

// When a line that failed, or would not open, is tried again: at once after
// it was lost, then after `first`, twice as long after each failed try, and
// never less often than `longest`. Every face that keeps a line open for long
// (watch, the bridge's buses, the window's gateway) follows it, so a dead
// gateway is not asked to connect at every reading, and a line that comes
// back is found again within half a minute.
class ReopenBackoff {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kLongest{30000};

    explicit ReopenBackoff(std::chrono::milliseconds first = std::chrono::milliseconds{1000},
                           std::chrono::milliseconds longest = kLongest)
        : m_first(std::min(first, longest))
        , m_longest(longest)
        , m_next(m_first)
    {
    }

    // Whether the line may be tried now.
    bool due(Clock::time_point now) const { return now >= m_nextTry; }
    // A try failed: the next one waits, longer than the last.
    void failed(Clock::time_point now)
    {
        m_wait = m_next;
        m_nextTry = now + m_wait;
        m_next = std::min(m_next * 2, m_longest);
    }
    // The line opened, or was lost after it worked: the next try is at once.
    void reset()
    {
        m_next = m_first;
        m_nextTry = {};
        m_wait = {};
    }
    // How long the last failure made the next try wait.
    std::chrono::milliseconds wait() const { return m_wait; }

private:
    std::chrono::milliseconds m_first;
    std::chrono::milliseconds m_longest;
    std::chrono::milliseconds m_next;
    std::chrono::milliseconds m_wait{0};
    Clock::time_point m_nextTry{};
};
