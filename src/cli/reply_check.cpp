#include "cli/reply_check.h"

#include "protocol/crc16.h"

#include <QString>

#include <span>

namespace {

constexpr std::uint8_t kExceptionFlag = 0x80;
constexpr qsizetype kCrcLength = 2;
constexpr qsizetype kExceptionLength = 3 + kCrcLength;  // address, function | 0x80, code, CRC
constexpr qsizetype kByteCountPosition = 2;
constexpr qsizetype kHeaderLength = 3;                  // address, function, byte count

std::uint8_t byteAt(const QByteArray& bytes, qsizetype index)
{
    return static_cast<std::uint8_t>(bytes[index]);
}

// The CRC of the first length - 2 bytes from `start`, low byte first after them.
bool crcHolds(const QByteArray& bytes, qsizetype start, qsizetype length)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData()) + start;
    const std::uint16_t crc = crc16Modbus(std::span<const std::uint8_t>(data, static_cast<std::size_t>(length - kCrcLength)));
    return data[length - 2] == (crc & 0xFF) && data[length - 1] == (crc >> 8);
}

// What a reply to this request looks like: a read and the device's address
// query answer with a byte count and data, a write with its own echo.
enum class Shape { ByteCount, Echo };

Shape shapeOf(const RequestFrame& request)
{
    return request[1] == kWriteSingleRegister ? Shape::Echo : Shape::ByteCount;
}

int expectedByteCount(const RequestFrame& request)
{
    // The address query carries one byte, the address; a read two a register.
    if (request[1] == kAddressQueryFunction)
        return 1;
    return 2 * (request[4] << 8 | request[5]);
}

// A frame of the request's device and function starting at `start`, judged
// once whole; Incomplete while its bytes are still on the way or when the
// bytes there are not a reply at all.
ReplyScan frameAt(const RequestFrame& request, const QByteArray& received, qsizetype start)
{
    const qsizetype available = received.size() - start;
    if (byteAt(received, start + 1) == (request[1] | kExceptionFlag)) {
        if (available >= kExceptionLength && crcHolds(received, start, kExceptionLength))
            return {ReplyVerdict::Exception, received.mid(start, kExceptionLength)};
        return {};
    }

    qsizetype length = 0;
    if (shapeOf(request) == Shape::Echo) {
        length = qsizetype(request.size());
    } else {
        if (available <= kByteCountPosition)
            return {};
        length = kHeaderLength + byteAt(received, start + kByteCountPosition) + kCrcLength;
    }
    if (available < length || !crcHolds(received, start, length))
        return {};

    const QByteArray frame = received.mid(start, length);
    const bool answers = shapeOf(request) == Shape::Echo
                             ? frame == frameBytes(request)
                             : byteAt(frame, kByteCountPosition) == expectedByteCount(request);
    return {answers ? ReplyVerdict::Answer : ReplyVerdict::Mismatch, frame};
}

}  // namespace

ReplyScan scanReply(const RequestFrame& request, const QByteArray& received)
{
    for (qsizetype start = 0; start + 1 < received.size(); ++start) {
        const std::uint8_t function = byteAt(received, start + 1);
        if (byteAt(received, start) != request[0]
            || (function != request[1] && function != (request[1] | kExceptionFlag)))
            continue;
        const ReplyScan scan = frameAt(request, received, start);
        if (scan.verdict != ReplyVerdict::Incomplete)
            return scan;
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
