#pragma once

#include "protocol/request_frame.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

// How the device answers a request, by the request's function code.
enum class ReplyShape {
    None,            // no answer is well formed: a broadcast, or a function code of 0x80 and above
    RegisterValues,  // a read: address, function, byte count 2 × registers asked for, values, CRC
    Echo,            // a write of one register: the request itself, CRC included
    AddressAnswer,   // the address query to 250: six bytes, 0x25 in byte 1, the device's address in byte 3
};

ReplyShape replyShape(const RequestFrame& request);

// Whether an answer to the request may come from this address: the
// request's own, or any for the address query.
bool answersFrom(const RequestFrame& request, std::uint8_t address);

// The length of a well-formed reply to the request; none when there is none.
std::optional<int> expectedReplyLength(const RequestFrame& request);

// Address, function with the high bit set, exception code, CRC.
constexpr int kExceptionReplyLength = 5;

enum class ReplyFrameKind {
    None,       // the bytes hold no complete, well-formed answer to the request
    Reply,      // the answer the request asked for
    Exception,  // the device refused the request
};

// Where the answer to a request lies in the bytes received.
struct ReplyFrame {
    ReplyFrameKind kind = ReplyFrameKind::None;
    qsizetype position = 0;  // of its first byte
    qsizetype length = 0;
    std::uint8_t exceptionCode = 0;  // Exception only
    bool operator==(const ReplyFrame&) const = default;
};

// The first complete, well-formed answer to `request` in `received`: the
// request's address (any for the address query) and function (or the function with its high bit set, for
// an exception), the byte count the request calls for where the reply carries
// one, and a CRC that checks. Bytes in front of it (line noise, the tail of an
// earlier reply, a reply to another request) and after it are passed over.
ReplyFrame findReplyFrame(const QByteArray& received, const RequestFrame& request);
