#include "cli/traffic_trace.h"

#include "cli/output_format.h"
#include "bus/sensor_session.h"
#include "english/link_words.h"
#include "english/transaction_words.h"
#include "protocol/hex_text.h"
#include "protocol/register_map.h"
#include "protocol/request_description.h"
#include "protocol/time_text.h"

#include <span>

namespace {

// Every frame of the sensor whole (the longest is 39 bytes); a babbling line cut short.
constexpr int kTraceEdgeBytes = 32;

QString registersText(int start, int count)
{
    return count == 1 ? QStringLiteral("register %1").arg(start)
                      : QStringLiteral("registers %1 to %2").arg(start).arg(start + count - 1);
}

QString requestText(const QByteArray& bytes)
{
    const RequestDescription request = describeRequest(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())));
    QString what;
    switch (request.operation) {
    case RequestOperation::MeasurementRead:
        what = request.start == 0 && request.count == kMeasurementCount
                   ? QStringLiteral("measurement read")
                   : QStringLiteral("measurement read of ") + registersText(request.start, request.count);
        break;
    case RequestOperation::ParameterBlockRead: what = QStringLiteral("parameter block read"); break;
    case RequestOperation::ParameterRead: what = QStringLiteral("read of ") + parameterName(request.parameterIndex); break;
    case RequestOperation::ParameterWrite:
        what = QStringLiteral("write of ") + parameterName(request.parameterIndex);
        break;
    case RequestOperation::AddressQuery: what = QStringLiteral("address query"); break;
    case RequestOperation::AddressChange: what = QStringLiteral("address change to %1").arg(request.value); break;
    case RequestOperation::RegisterRead: what = QStringLiteral("read of ") + registersText(request.start, request.count); break;
    case RequestOperation::RegisterWrite: what = QStringLiteral("write of register %1").arg(request.start); break;
    case RequestOperation::Malformed: what = QStringLiteral("request"); break;
    }
    return QStringLiteral("%1 at %2").arg(what).arg(request.address);
}

QString verdictText(const LineEvent& event)
{
    const ReplyScan& scan = event.scan;
    QString text;
    switch (scan.verdict) {
    case ReplyVerdict::Answer: text = QStringLiteral("reply"); break;
    case ReplyVerdict::Exception:
        text = QStringLiteral("exception %1: %2")
                   .arg(hexByte(scan.exceptionCode), exceptionMeaning(exceptionReason(scan.exceptionCode)));
        break;
    case ReplyVerdict::AnswersOther: text = QStringLiteral("a reply to another request"); break;
    case ReplyVerdict::OtherDevice: text = QStringLiteral("a reply from address %1").arg(scan.otherAddress); break;
    case ReplyVerdict::Damaged: text = QStringLiteral("damaged"); break;
    case ReplyVerdict::CutShort: text = QStringLiteral("cut short"); break;
    case ReplyVerdict::Noise: return event.bytes.isEmpty() ? QStringLiteral("nothing") : QStringLiteral("noise");
    case ReplyVerdict::NothingAsked: return QStringLiteral("nothing asked");
    }
    if (scan.noiseInFront > 0)
        text += QStringLiteral(" after %1 of noise").arg(scan.noiseInFront == 1 ? QStringLiteral("1 byte")
                                                                                : QStringLiteral("%1 bytes").arg(scan.noiseInFront));
    return text;
}

QString whatItWas(const LineEvent& event)
{
    switch (event.kind) {
    case LineEvent::Kind::Sent:
        return requestText(event.bytes);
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
