#include "cli/traffic_trace.h"

#include "cli/gateway_words.h"
#include "cli/output_format.h"
#include "cli/sensor_session.h"
#include "protocol/hex_text.h"

namespace {

// Every frame of the sensor whole (the longest is 39 bytes); a babbling line cut short.
constexpr int kTraceEdgeBytes = 32;

QString verdictText(const LineEvent& event)
{
    switch (event.scan.verdict) {
    case ReplyVerdict::Answer:
        return QStringLiteral("reply");
    case ReplyVerdict::Exception:
        return QStringLiteral("exception %1: %2")
            .arg(hexByte(event.scan.exceptionCode), exceptionMeaning(exceptionReason(event.scan.exceptionCode)));
    case ReplyVerdict::Mismatch:
        return QStringLiteral("a reply to another request");
    case ReplyVerdict::Incomplete:
        break;
    }
    return event.bytes.isEmpty() ? QStringLiteral("nothing") : QStringLiteral("damaged or cut short");
}

QString whatItWas(const LineEvent& event)
{
    switch (event.kind) {
    case LineEvent::Kind::Sent: {
        const int address = event.bytes.isEmpty() ? 0 : quint8(event.bytes.front());
        const QString kind = event.requestKind.isEmpty() ? QStringLiteral("request") : event.requestKind;
        return QStringLiteral("%1 at %2").arg(kind).arg(address);
    }
    case LineEvent::Kind::Received:
        return QStringLiteral("%1, %2 ms after its request").arg(verdictText(event)).arg(event.sinceRequest.count());
    case LineEvent::Kind::Noise:
        return QStringLiteral("noise, nothing asked");
    case LineEvent::Kind::Dropped:
        return droppedText(event);
    }
    return {};
}

}  // namespace

QString traceLine(const LineEvent& event)
{
    return QStringLiteral("trace %1 %2 %3 (%4)")
        .arg(utcTimeText(event.time),
             event.kind == LineEvent::Kind::Sent ? QStringLiteral("->") : QStringLiteral("<-"),
             cappedHexText(event.wire.isEmpty() ? event.bytes : event.wire, kTraceEdgeBytes), whatItWas(event));
}
