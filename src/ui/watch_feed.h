#pragma once

#include "device/answer_values.h"
#include "device/reply_meaning.h"
#include "link/wire_event.h"
#include "ui/traffic_record.h"
#include "ui/trend_history.h"

#include <QObject>

#include <functional>
#include <optional>

// The window reports here every frame it sends and every set of bytes it
// takes from the port, with what they meant. From the program's start the
// traffic record keeps them, and the trend's history the measurements, each
// within its memory bound; the watching windows show them when opened.
// Nothing here touches the port or the window's fields.
class WatchFeed : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<qint64()>;  // ms since the epoch

    explicit WatchFeed(Clock clock = {}, QObject* parent = nullptr);

    void reportSent(const LastRequest& request);
    void reportReceived(const QByteArray& received, const LastRequest& request, const ReplyMeaning& meaning);
    // What crossed the wire where it differs from the frames (Modbus TCP's
    // ADUs), told by the port as it happens: the next frame reported sent,
    // and the next bytes reported received, are recorded as they crossed;
    // an ADU the line dropped is recorded on its own, with why.
    void reportWire(const WireEvent& event);

    qint64 now() const { return m_clock(); }
    // When the feed began: the start of "everything" in the trend.
    qint64 startedAt() const { return m_startedAt; }
    TrafficRecord& record() { return m_record; }
    const TrafficRecord& record() const { return m_record; }
    const TrendHistory& trend() const { return m_trend; }

signals:
    // A read of one or more of the six measurements went out.
    void measurementRequested(qint64 time);
    // A reply filled one or more of the six measurement fields.
    void measurementsDecoded(qint64 time, const MeasurementValues& values);

private:
    std::int32_t sinceLastSent(qint64 now) const;
    TrafficEntry receivedEntry(qint64 now, const LastRequest& request, const QByteArray& received) const;

    Clock m_clock;
    const qint64 m_startedAt;
    TrafficRecord m_record;
    TrendHistory m_trend;
    qint64 m_lastSent = -1;
    LastRequest m_lastRequest;
    QByteArray m_sentAdu;    // the ADU of the frame about to be reported sent
    QByteArray m_takenAdus;  // the ADUs of the bytes about to be reported received
    std::optional<qint64> m_unansweredSince;  // a measurement read waiting for its reply
};

// Whether a request reads any of the six measurement registers.
bool readsMeasurements(const LastRequest& request);
