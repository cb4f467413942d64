#pragma once

#include "protocol/request_frame.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

// What the bytes received since a request hold, for that request. The
// window's receive handler and the command-line master both read replies
// through this one scanner.
enum class ReplyVerdict {
    Incomplete,  // no whole answer yet: more bytes may complete one
    Answer,      // the reply the request asked for
    Exception,   // the device refused the request (a Modbus exception reply)
    Mismatch,    // a whole frame with a good CRC from the request's device and function that answers another request
};

struct ReplyScan {
    ReplyVerdict verdict = ReplyVerdict::Incomplete;
    QByteArray frame;                // the frame found, CRC included; empty while incomplete
    std::uint8_t exceptionCode = 0;  // Exception only
    // Incomplete only: where the bytes end in the unfinished start of the
    // answer (a prefix of it that agrees with every byte the request fixes).
    std::optional<qsizetype> unfinishedFrom;
};

// Looks for the answer to `request` in the bytes received since it was sent.
// Bytes ahead of it (noise, the tail of an earlier reply) are passed over: an
// answer starts where the request's address and function (or its exception
// form) begin a frame of the right shape whose CRC holds.
ReplyScan scanReply(const RequestFrame& request, const QByteArray& received);

// What an exception code says, by the names Modbus gives them.
enum class ExceptionReason {
    IllegalFunction,
    IllegalDataAddress,
    IllegalDataValue,
    ServerDeviceFailure,
    Acknowledge,
    ServerDeviceBusy,
    MemoryParityError,
    GatewayPathUnavailable,
    GatewayTargetFailed,
    Unknown,
};

ExceptionReason exceptionReason(int code);
