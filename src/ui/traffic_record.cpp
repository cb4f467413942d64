#include "ui/traffic_record.h"

#include "protocol/request_frame.h"

QByteArray TrafficEntry::bytes() const
{
    return direction == Direction::Sent ? frameBytes(request.frame) : received;
}

TrafficRecord::TrafficRecord(qint64 capacity) : m_capacity(capacity) {}

void TrafficRecord::append(TrafficEntry entry)
{
    if (qint64(m_ring.size()) < m_capacity) {
        m_ring.push_back(std::move(entry));
    } else {
        m_ring[m_oldest] = std::move(entry);
        m_oldest = (m_oldest + 1) % m_ring.size();
    }
    ++m_next;
}

void TrafficRecord::clear()
{
    m_ring.clear();
    m_ring.shrink_to_fit();
    m_oldest = 0;
}

const TrafficEntry& TrafficRecord::at(qint64 sequence) const
{
    Q_ASSERT(sequence >= firstSequence() && sequence < nextSequence());
    return m_ring[(m_oldest + std::size_t(sequence - firstSequence())) % m_ring.size()];
}
