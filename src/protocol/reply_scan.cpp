#include "protocol/reply_scan.h"

#include "protocol/crc16.h"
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

// The length of a whole frame with the request's device and function at
// `start` whose CRC holds, or nothing: a write is answered by an 8-byte echo,
// anything else by a byte count and that many bytes.
std::optional<qsizetype> wholeFrameAt(const RequestFrame& request, const QByteArray& received, qsizetype start)
{
    const qsizetype available = received.size() - start;
    qsizetype length = qsizetype(request.size());
    if (request[1] != kWriteSingleRegister) {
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

}  // namespace

ReplyScan scanReply(const RequestFrame& request, const QByteArray& received)
{
    const ReplyFrame found = findReplyFrame(received, request);
    if (found.kind == ReplyFrameKind::Reply)
        return {ReplyVerdict::Answer, received.mid(found.position, found.length), 0, std::nullopt};
    if (found.kind == ReplyFrameKind::Exception)
        return {ReplyVerdict::Exception, received.mid(found.position, found.length), found.exceptionCode, std::nullopt};

    // No answer: a whole frame from the request's device and function whose
    // CRC holds, but which answers another request, is a mismatch.
    for (qsizetype start = 0; start + 1 < received.size(); ++start) {
        if (byteAt(received, start) != request[0] || byteAt(received, start + 1) != request[1])
            continue;
        if (const std::optional<qsizetype> length = wholeFrameAt(request, received, start))
            return {ReplyVerdict::Mismatch, received.mid(start, *length), 0, std::nullopt};
    }

    ReplyScan incomplete;
    if (const std::optional<int> length = expectedReplyLength(request)) {
        for (qsizetype start = 0; start < received.size() && !incomplete.unfinishedFrom; ++start) {
            if (beginsAnswer(request, received, start, *length))
                incomplete.unfinishedFrom = start;
        }
    }
    return incomplete;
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
