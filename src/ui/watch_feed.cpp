#include "ui/watch_feed.h"

#include "protocol/number_text.h"
#include "protocol/register_numbers.h"
#include "protocol/reply_frame.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>


WatchFeed::WatchFeed(Clock clock, QObject* parent)
    : QObject(parent), m_clock(clock ? std::move(clock) : [] { return QDateTime::currentMSecsSinceEpoch(); })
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
    if (readsMeasurements(request))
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

    const MeasurementValues values = measurementValues(meaning);
    if (std::any_of(values.begin(), values.end(), [](float v) { return !std::isnan(v); }))
        emit measurementsDecoded(now, values);
}

MeasurementValues measurementValues(const ReplyMeaning& meaning)
{
    MeasurementValues values;
    values.fill(std::numeric_limits<float>::quiet_NaN());
    for (const FieldText& field : meaning.fields) {
        if (field.field != RegisterKind::Measurement || field.index < 0 || field.index >= kMeasurementCount)
            continue;
        if (const std::optional<double> value = readNumber(field.text))
            values[std::size_t(field.index)] = float(*value);
    }
    return values;
}

bool readsMeasurements(const LastRequest& request)
{
    return request.kind == RequestKind::BlockRead && replyShape(request.frame) == ReplyShape::RegisterValues
           && request.startReadId < kMeasurementCount;
}
