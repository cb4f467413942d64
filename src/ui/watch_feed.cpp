#include "ui/watch_feed.h"

#include "protocol/register_numbers.h"
#include "protocol/reply_frame.h"

#include <QDateTime>

#include <algorithm>

WatchFeed::WatchFeed(Clock clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock ? std::move(clock) : [] { return QDateTime::currentMSecsSinceEpoch(); })
    , m_startedAt(m_clock())
{
}

void WatchFeed::reportSent(const LastRequest& request)
{
    const qint64 now = m_clock();
    m_lastSent = now;
    TrafficEntry entry;
    entry.time = now;
    entry.direction = TrafficEntry::Direction::Sent;
    entry.request = request;
    m_record.append(std::move(entry));
    if (!readsMeasurements(request))
        return;
    // The read before this one got no reply: nothing is drawn across it.
    if (m_unansweredSince)
        m_trend.appendGap(*m_unansweredSince);
    m_unansweredSince = now;
    emit measurementRequested(now);
}

void WatchFeed::reportReceived(const QByteArray& received, const LastRequest& request, const ReplyMeaning& meaning)
{
    const qint64 now = m_clock();
    TrafficEntry entry;
    entry.time = now;
    entry.direction = TrafficEntry::Direction::Received;
    entry.request = request;
    entry.received = received;
    entry.sinceRequest = m_lastSent < 0 ? -1 : now - m_lastSent;
    entry.error = !meaning.verdict.isCleanAnswer();
    m_record.append(std::move(entry));

    const MeasurementValues& values = meaning.measurements;
    if (std::none_of(values.begin(), values.end(), [](const auto& value) { return value.has_value(); }))
        return;
    m_unansweredSince.reset();
    m_trend.append(now, trendValuesOf(values));
    emit measurementsDecoded(now, values);
}

bool readsMeasurements(const LastRequest& request)
{
    return request.kind == RequestKind::BlockRead && replyShape(request.frame) == ReplyShape::RegisterValues
           && request.startReadId < kMeasurementCount;
}
