/*
 * Takes the window's reports of frames sent, bytes received and Modbus TCP wire events, and turns
 * them into traffic record entries and trend samples. reportWire stores the ADU sent or adds up
 * the ADUs taken, and the next reportSent or reportReceived uses them up, showing the entry as
 * ADUs only when the bytes match. Each measurement read is remembered as waiting. A reply carrying
 * any measurement value clears it and adds a sample, while a further read before a reply adds a
 * gap at the earlier read's time. A dropped ADU is recorded at once against the last request sent.
 */
#include "ui/watch_feed.h"

#include "protocol/mbap_frame.h"
#include "protocol/register_numbers.h"
#include "protocol/reply_frame.h"

#include <QDateTime>

#include <algorithm>

// Without a clock, the system's millisecond clock is used. m_startedAt reads the clock, so it must
// come after m_clock in the class, as it does.
WatchFeed::WatchFeed(Clock clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock ? std::move(clock) : [] { return QDateTime::currentMSecsSinceEpoch(); })
    , m_startedAt(m_clock())
{
}

namespace {

// The transaction id in an ADU's header.
std::uint16_t transactionOf(const QByteArray& adu)
{
    // The code views the ADU's bytes unsigned for cutMbap and takes the transaction id from its
    // header.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(adu.constData()),
                                              std::size_t(adu.size()));
    return cutMbap(bytes).header.transactionId;
}

}  // namespace

std::int32_t WatchFeed::sinceLastSent(qint64 now) const
{
    // The result is -1 while nothing has been sent yet.
    if (m_lastSent < 0)
        return -1;
    // A clock set back gives 0, and a very long silence is capped at the int32 maximum instead of
    // overflowing.
    return std::int32_t(std::clamp<qint64>(now - m_lastSent, 0, std::numeric_limits<std::int32_t>::max()));
}

TrafficEntry WatchFeed::receivedEntry(qint64 now, const LastRequest& request, const QByteArray& received) const
{
    TrafficEntry entry;
    entry.time = now;
    entry.direction = TrafficEntry::Direction::Received;
    entry.request = request;
    entry.received = received;
    entry.sinceRequest = sinceLastSent(now);
    return entry;
}

void WatchFeed::reportSent(const LastRequest& request)
{
    const qint64 now = m_clock();
    m_lastSent = now;
    m_lastRequest = request;
    TrafficEntry entry;
    entry.time = now;
    entry.direction = TrafficEntry::Direction::Sent;
    entry.request = request;
    // exchange empties m_sentAdu, so an ADU is matched against this frame only.
    if (const QByteArray adu = std::exchange(m_sentAdu, {}); !adu.isEmpty()) {
        TrafficEntry overTcp = entry;
        overTcp.wire = TrafficEntry::Wire::Mbap;
        overTcp.transactionId = transactionOf(adu);
        // Recorded as it crossed only when it is this frame's.
        if (overTcp.bytes() == adu)
            entry = overTcp;
    }
    m_record.append(std::move(entry));
    // Only reads of the measurement registers touch the trend.
    if (!readsMeasurements(request))
        return;
    // The read before this one got no reply: nothing is drawn across it.
    if (m_unansweredSince)
        m_trend.appendGap(*m_unansweredSince);
    // Remembering the time lets the next read or reply tell whether this read was answered.
    m_unansweredSince = now;
    emit measurementRequested(now);
}

void WatchFeed::reportReceived(const QByteArray& received, const LastRequest& request, const ReplyMeaning& meaning)
{
    const qint64 now = m_clock();
    TrafficEntry entry = receivedEntry(now, request, received);
    entry.error = !meaning.verdict.isCleanAnswer();
    // The taken ADUs have built up over several reportWire calls since the last reply was
    // reported.
    if (const QByteArray adus = std::exchange(m_takenAdus, {}); !adus.isEmpty()) {
        TrafficEntry overTcp = entry;
        overTcp.received = adus;
        overTcp.wire = TrafficEntry::Wire::Mbap;
        overTcp.transactionId = transactionOf(adus);
        // Bytes read before, kept for an answer's rest, came with ADUs
        // recorded then: only bytes that are all these ADUs' are shown so.
        if (overTcp.frames() == received)
            entry = overTcp;
    }
    m_record.append(std::move(entry));

    const MeasurementValues& values = meaning.measurements;
    // A reply with no measurement value, such as one to a parameter read, leaves the waiting read
    // as it is.
    if (std::none_of(values.begin(), values.end(), [](const auto& value) { return value.has_value(); }))
        return;
    m_unansweredSince.reset();
    m_trend.append(now, trendValuesOf(values));
    emit measurementsDecoded(now, values);
}

void WatchFeed::reportWire(const WireEvent& event)
{
    switch (event.kind) {
    case WireEvent::Kind::Sent:
        m_sentAdu = event.bytes;
        return;
    case WireEvent::Kind::Taken:
        // The bytes are added on because several ADUs may be taken before one reply is reported.
        m_takenAdus += event.bytes;
        return;
    case WireEvent::Kind::Dropped:
        break;
    }
    // A dropped ADU is always an error entry, timed from the last frame sent.
    TrafficEntry entry = receivedEntry(m_clock(), m_lastRequest, event.bytes);
    entry.error = true;
    entry.wire = TrafficEntry::Wire::Mbap;
    entry.dropped = event.drop.reason;
    entry.transactionId = event.drop.awaitedTransactionId;
    m_record.append(std::move(entry));
}

bool readsMeasurements(const LastRequest& request)
{
    // The start must be one of the first kMeasurementCount registers; the count is not checked.
    return request.kind == RequestKind::BlockRead && replyShape(request.frame) == ReplyShape::RegisterValues
           && request.startReadId < kMeasurementCount;
}
