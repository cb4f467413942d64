#include "protocol/reply_frame.h"

#include "protocol/crc16.h"
#include "protocol/register_numbers.h"

#include <algorithm>
#include <span>

namespace {

constexpr std::uint8_t kBroadcastAddress = 0;
// A read asks for 1 to 125 registers, so that their bytes fit the byte count.
constexpr int kMostRegistersRead = 125;
constexpr int kAddressAnswerLength = 6;  // any address, 0x25, any byte, the address, CRC
constexpr int kByteCountPosition = 2;
constexpr int kEchoedBytes = 6;  // address, function, register, value

int registersAsked(const RequestFrame& request)
{
    return 256 * request[4] + request[5];
}

// The byte count a reply of this shape carries in byte 2; none for an echo.
std::optional<int> expectedByteCount(const RequestFrame& request)
{
    switch (replyShape(request)) {
    case ReplyShape::RegisterValues: return 2 * registersAsked(request);
    case ReplyShape::AddressAnswer:
    case ReplyShape::Echo:
    case ReplyShape::None: break;
    }
    return std::nullopt;
}

// The `length` bytes at `position`, or none when fewer were received.
std::optional<std::span<const std::uint8_t>> frameAt(const QByteArray& received, qsizetype position,
                                                     qsizetype length)
{
    if (position + length > received.size())
        return std::nullopt;
    return std::span(reinterpret_cast<const std::uint8_t*>(received.constData()) + position, std::size_t(length));
}

bool isReplyTo(std::span<const std::uint8_t> frame, const RequestFrame& request)
{
    switch (replyShape(request)) {
    case ReplyShape::Echo:
        return std::equal(request.begin(), request.begin() + kEchoedBytes, frame.begin()) && crcChecks(frame);
    case ReplyShape::AddressAnswer:
        return crcChecks(frame);
    case ReplyShape::RegisterValues:
    case ReplyShape::None:
        break;
    }
    return frame[kByteCountPosition] == expectedByteCount(request) && crcChecks(frame);
}

}  // namespace

bool answersFrom(const RequestFrame& request, std::uint8_t address)
{
    // All we know of the answer to the address query is its length, its
    // function and the address in byte 3: a sensor may send it from 250 or
    // from its own address.
    return address == request[0] || replyShape(request) == ReplyShape::AddressAnswer;
}

ReplyShape replyShape(const RequestFrame& request)
{
    const std::uint8_t address = request[0];
    const std::uint8_t function = request[1];
    // Nobody answers a broadcast, and a function code with the high bit set
    // could not be told from a refusal.
    if (address == kBroadcastAddress || function >= kExceptionFlag)
        return ReplyShape::None;
    if (address == kAddressQuerySlave && function == kAddressQueryFunction)
        return ReplyShape::AddressAnswer;
    if (function == kWriteSingleRegister)
        return ReplyShape::Echo;
    const int registers = registersAsked(request);
    return registers >= 1 && registers <= kMostRegistersRead ? ReplyShape::RegisterValues : ReplyShape::None;
}

std::optional<int> expectedReplyLength(const RequestFrame& request)
{
    switch (replyShape(request)) {
    case ReplyShape::RegisterValues: return blockReplyLength(registersAsked(request));
    case ReplyShape::Echo: return int(request.size());
    case ReplyShape::AddressAnswer: return kAddressAnswerLength;
    case ReplyShape::None: break;
    }
    return std::nullopt;
}

ReplyFrame findReplyFrame(const QByteArray& received, const RequestFrame& request)
{
    const std::optional<int> length = expectedReplyLength(request);
    if (!length)
        return {};
    const std::uint8_t function = request[1];
    const auto refusal = static_cast<std::uint8_t>(function | kExceptionFlag);

    // The shortest answer is a refusal; no frame starts closer to the end.
    for (qsizetype position = 0; position + kExceptionReplyLength <= received.size(); ++position) {
        if (!answersFrom(request, quint8(received[position])))
            continue;
        const auto functionHere = quint8(received[position + 1]);
        if (functionHere == function) {
            const auto frame = frameAt(received, position, *length);
            if (frame && isReplyTo(*frame, request))
                return {ReplyFrameKind::Reply, position, *length};
        } else if (functionHere == refusal) {
            const auto frame = frameAt(received, position, kExceptionReplyLength);
            if (crcChecks(*frame))
                return {ReplyFrameKind::Exception, position, kExceptionReplyLength, (*frame)[2]};
        }
    }
    return {};
}
