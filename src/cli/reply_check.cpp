#include "cli/reply_check.h"

#include "protocol/crc16.h"
#include "protocol/reply_frame.h"

#include <QString>

#include <optional>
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

}  // namespace

ReplyScan scanReply(const RequestFrame& request, const QByteArray& received)
{
    // The answer and the exception are found by the same check the window uses.
    const ReplyFrame found = findReplyFrame(received, request);
    if (found.kind == ReplyFrameKind::Reply)
        return {ReplyVerdict::Answer, received.mid(found.position, found.length)};
    if (found.kind == ReplyFrameKind::Exception)
        return {ReplyVerdict::Exception, received.mid(found.position, found.length)};

    // No answer: a whole frame from the request's device and function whose
    // CRC holds, but which answers another request, ends this try at once.
    for (qsizetype start = 0; start + 1 < received.size(); ++start) {
        if (byteAt(received, start) != request[0] || byteAt(received, start + 1) != request[1])
            continue;
        if (const std::optional<qsizetype> length = wholeFrameAt(request, received, start))
            return {ReplyVerdict::Mismatch, received.mid(start, *length)};
    }
    return {};
}

int exceptionCode(const QByteArray& exceptionFrame)
{
    return exceptionFrame.size() > 2 ? byteAt(exceptionFrame, 2) : -1;
}

QString exceptionMeaning(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("illegal function");
    case 2:
        return QStringLiteral("illegal data address");
    case 3:
        return QStringLiteral("illegal data value");
    case 4:
        return QStringLiteral("server device failure");
    case 5:
        return QStringLiteral("acknowledge: the device is still working on it");
    case 6:
        return QStringLiteral("server device busy");
    case 8:
        return QStringLiteral("memory parity error");
    case 10:
        return QStringLiteral("gateway path unavailable");
    case 11:
        return QStringLiteral("gateway target device failed to respond");
    default:
        break;
    }
    return QStringLiteral("unknown exception");
}
