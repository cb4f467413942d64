#pragma once

#include "device/reply_meaning.h"
#include "ui/received_verdict.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

// One frame sent, or one set of bytes taken from the port.
struct TrafficEntry {
    enum class Direction : std::uint8_t { Sent, Received };

    qint64 time = 0;  // ms since the epoch
    Direction direction = Direction::Sent;
    LastRequest request;   // sent: this request; received: the last request then
    QByteArray received;   // received only; a sent frame is request.frame
    qint64 sinceRequest = -1;  // received only: ms since the last frame went out, -1 for none
    ReceivedVerdict verdict;   // received only

    QByteArray bytes() const;
    bool isError() const { return direction == Direction::Received && verdict.isError(); }
};

// The latest entries, at most `capacity`, oldest dropped first, so that the
// memory held stays flat over days of polling. Every entry keeps the
// sequence number it was given, counted from the first ever appended.
class TrafficRecord {
public:
    static constexpr qint64 kCapacity = 100'000;

    explicit TrafficRecord(qint64 capacity = kCapacity);

    void append(TrafficEntry entry);
    void clear();

    qint64 firstSequence() const { return m_next - qint64(m_ring.size()); }
    qint64 nextSequence() const { return m_next; }
    qint64 size() const { return qint64(m_ring.size()); }
    // The entry of a sequence number from firstSequence() to nextSequence() - 1.
    const TrafficEntry& at(qint64 sequence) const;

private:
    qint64 m_capacity;
    std::vector<TrafficEntry> m_ring;
    std::size_t m_oldest = 0;  // ring index of firstSequence()
    qint64 m_next = 0;
};
