#include "protocol/reply_scan.h"

#include "protocol/crc16.h"
#include "protocol/register_numbers.h"
#include "protocol/reply_frame.h"

#include <algorithm>
#include <span>

namespace {

constexpr qsizetype kCrcLength = 2;
constexpr qsizetype kByteCountPosition = 2;
constexpr qsizetype kHeaderLength = 3;  // address, function, byte count

std::uint8_t byteAt(const QByteArray& bytes, qsizetype index)
{
    return static_cast<std::uint8_t>(bytes[index]);
}

std::uint8_t refusalOf(const RequestFrame& request)
{
    return static_cast<std::uint8_t>(request[1] | kExceptionFlag);
}

bool isFunctionOf(std::uint8_t function, const RequestFrame& request)
{
    return function == request[1] || function == refusalOf(request);
}

// The length of a whole frame at `start` with the request's function or its
// refusal whose CRC holds, by the frame's own header: a refusal 5 bytes, a
// write's echo 8, anything else its byte count and CRC. Any address.
std::optional<qsizetype> wholeFrameAt(const RequestFrame& request, const QByteArray& received, qsizetype start)
{
    const qsizetype available = received.size() - start;
    if (available <= 1 || !isFunctionOf(byteAt(received, start + 1), request))
        return std::nullopt;
    qsizetype length = kExceptionReplyLength;
    if (byteAt(received, start + 1) == kWriteSingleRegister) {
        length = qsizetype(request.size());
    } else if (byteAt(received, start + 1) == request[1]) {
        if (available <= kByteCountPosition)
            return std::nullopt;
        length = kHeaderLength + byteAt(received, start + kByteCountPosition) + kCrcLength;
    }
    if (available < length)
        return std::nullopt;
    const auto* data = reinterpret_cast<const std::uint8_t*>(received.constData()) + start;
    if (!crcChecks(std::span<const std::uint8_t>(data, static_cast<std::size_t>(length))))
        return std::nullopt;
    return length;
}

// Whether the bytes from `start` to the end could be the first bytes of the
// answer: fewer than it has, and equal to each byte of it the request fixes.
bool beginsAnswer(const RequestFrame& request, const QByteArray& received, qsizetype start, int length)
{
    const qsizetype available = received.size() - start;
    if (available <= 0 || available >= length || !answersFrom(request, byteAt(received, start)))
        return false;
    if (available > 1 && byteAt(received, start + 1) != request[1])
        return false;
    switch (replyShape(request)) {
    case ReplyShape::Echo:
        return std::equal(received.begin() + start, received.end(), request.begin(),
                          [](char got, std::uint8_t sent) { return quint8(got) == sent; });
    case ReplyShape::RegisterValues:
        return available <= kByteCountPosition || byteAt(received, start + kByteCountPosition) == length - 5;
    case ReplyShape::AddressAnswer:
    case ReplyShape::None:
        break;
    }
    return true;
}

// The same for a refusal: its address and function with the high bit set.
bool beginsRefusal(const RequestFrame& request, const QByteArray& received, qsizetype start)
{
    const qsizetype available = received.size() - start;
    return available > 0 && available < kExceptionReplyLength && answersFrom(request, byteAt(received, start))
           && (available == 1 || byteAt(received, start + 1) == refusalOf(request));
}

std::optional<qsizetype> unfinishedAnswerFrom(const RequestFrame& request, const QByteArray& received, int length)
{
    for (qsizetype start = 0; start < received.size(); ++start) {
        if (beginsAnswer(request, received, start, length))
            return start;
    }
    return std::nullopt;
}

// Short of an answer: the start of one, cut short or damaged, from the
// request's device; else a whole frame from another device, passed over
// whole so that its bytes are never read as a start; else noise.
ReplyScan whatElse(const RequestFrame& request, const QByteArray& received, int replyLength)
{
    ReplyScan scan;
    scan.unfinishedFrom = unfinishedAnswerFrom(request, received, replyLength);
    std::optional<qsizetype> damagedFrom;
    std::optional<qsizetype> otherFrom;
    qsizetype otherLength = 0;
    for (qsizetype start = 0; start < received.size();) {
        if (!answersFrom(request, byteAt(received, start))) {
            if (const std::optional<qsizetype> length = wholeFrameAt(request, received, start)) {
                if (!otherFrom) {
                    otherFrom = start;
                    otherLength = *length;
                }
                start += *length;
                continue;
            }
            ++start;
            continue;
        }
        if (beginsAnswer(request, received, start, replyLength) || beginsRefusal(request, received, start)) {
            scan.verdict = ReplyVerdict::CutShort;
            scan.noiseInFront = start;
            return scan;
        }
        if (start + 1 < received.size() && isFunctionOf(byteAt(received, start + 1), request)) {
            const qsizetype needed = byteAt(received, start + 1) == refusalOf(request) ? kExceptionReplyLength
                                                                                       : replyLength;
            // All the bytes it needs came, yet it is no answer: damaged. With
            // fewer, and not agreeing with the answer, it is damaged unless a
            // later start says more.
            if (start + needed <= received.size()) {
                scan.verdict = ReplyVerdict::Damaged;
                scan.noiseInFront = start;
                return scan;
            }
            if (!damagedFrom)
                damagedFrom = start;
        }
        ++start;
    }
    if (damagedFrom) {
        scan.verdict = ReplyVerdict::Damaged;
        scan.noiseInFront = *damagedFrom;
    } else if (otherFrom) {
        scan.verdict = ReplyVerdict::OtherDevice;
        scan.frame = received.mid(*otherFrom, otherLength);
        scan.noiseInFront = *otherFrom;
        scan.otherAddress = byteAt(received, *otherFrom);
    }
    return scan;
}

}  // namespace

ReplyScan scanReply(const RequestFrame& request, const QByteArray& received)
{
    ReplyScan scan;
    const std::optional<int> replyLength = expectedReplyLength(request);
    if (!replyLength) {
        scan.verdict = ReplyVerdict::NothingAsked;
        return scan;
    }

    const ReplyFrame found = findReplyFrame(received, request);
    if (found.kind != ReplyFrameKind::None) {
        scan.verdict = found.kind == ReplyFrameKind::Reply ? ReplyVerdict::Answer : ReplyVerdict::Exception;
        scan.frame = received.mid(found.position, found.length);
        scan.noiseInFront = found.position;
        scan.exceptionCode = found.exceptionCode;
        return scan;
    }

    // A whole frame from the request's device and function whose CRC holds,
    // but which answers another request.
    for (qsizetype start = 0; start + 1 < received.size(); ++start) {
        if (byteAt(received, start) != request[0])
            continue;
        if (const std::optional<qsizetype> length = wholeFrameAt(request, received, start)) {
            scan.verdict = ReplyVerdict::AnswersOther;
            scan.frame = received.mid(start, *length);
            scan.noiseInFront = start;
            return scan;
        }
    }
    return whatElse(request, received, *replyLength);
}

ExceptionReason exceptionReason(int code)
{
    switch (code) {
    case 1: return ExceptionReason::IllegalFunction;
    case 2: return ExceptionReason::IllegalDataAddress;
    case 3: return ExceptionReason::IllegalDataValue;
    case 4: return ExceptionReason::ServerDeviceFailure;
    case 5: return ExceptionReason::Acknowledge;
    case 6: return ExceptionReason::ServerDeviceBusy;
    case 8: return ExceptionReason::MemoryParityError;
    case 10: return ExceptionReason::GatewayPathUnavailable;
    case 11: return ExceptionReason::GatewayTargetFailed;
    default: break;
    }
    return ExceptionReason::Unknown;
}
