#include "ui/traffic_record.h"

#include "protocol/mbap_frame.h"
#include "protocol/request_frame.h"

#include <span>

namespace {

std::span<const std::uint8_t> bytesOf(const QByteArray& bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())};
}

QByteArray byteArrayOf(const std::vector<std::uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

}  // namespace

QByteArray TrafficEntry::bytes() const
{
    if (direction == Direction::Received)
        return received;
    const QByteArray frame = frameBytes(request.frame);
    return wire == Wire::Mbap ? byteArrayOf(mbapFromRtu(transactionId, bytesOf(frame))) : frame;
}

QByteArray TrafficEntry::frames() const
{
    if (wire == Wire::Frame)
        return received;
    // The line took only whole ADUs, so the bytes cut into them exactly.
    QByteArray frames;
    std::span<const std::uint8_t> rest = bytesOf(received);
    for (MbapCut cut = cutMbap(rest); cut.kind == MbapCut::Kind::Whole; cut = cutMbap(rest)) {
        frames += byteArrayOf(rtuFromMbap(rest.first(cut.size)));
        rest = rest.subspan(cut.size);
    }
    return frames;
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
