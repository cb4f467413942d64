#pragma once

#include "device/reply_meaning.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

// One frame sent, or one set of bytes taken from the port.
struct TrafficEntry {
    enum class Direction : std::uint8_t { Sent, Received };

    qint64 time = 0;  // ms since the epoch
    Direction direction = Direction::Sent;
    // Received only: anything but a clean answer to the last request, which
    // is worth the operator's eye. The rest of the verdict is read again from
    // the bytes when shown, so that a full record holds no more than the bytes.
    bool error = false;
    LastRequest request;   // sent: this request; received: the last request then
    QByteArray received;   // received only; a sent frame is request.frame
    qint64 sinceRequest = -1;  // received only: ms since the last frame went out, -1 for none

    QByteArray bytes() const;
    bool isError() const { return error; }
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
