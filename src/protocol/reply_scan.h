#pragma once

#include "protocol/request_frame.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

// What the bytes received since a request hold, for that request: the one
// verdict on received bytes. The command-line master, the window's receive
// path, its traffic log and the command line's trace all read received bytes
// through it, and only put it into words.
enum class ReplyVerdict {
    Answer,        // the reply the request asked for
    Exception,     // the device refused the request (a Modbus exception reply)
    AnswersOther,  // a whole frame with a good CRC from the request's device that answers another request
    CutShort,      // the bytes end in the first bytes of the answer or of a refusal: more may complete it
    Damaged,       // a frame starts like the answer, but its CRC or byte count is wrong
    OtherDevice,   // nothing from the request's device, but a whole frame with a good CRC from another address
    Noise,         // nothing that starts a frame; nothing at all when no bytes came
    NothingAsked,  // the request draws no answer: nothing has been sent, or a broadcast
};

struct ReplyScan {
    ReplyVerdict verdict = ReplyVerdict::Noise;
    // Answer, Exception, AnswersOther and OtherDevice: the whole frame, CRC included.
    QByteArray frame{};
    // The bytes ahead of the frame, or of the start, that the verdict is about.
    qsizetype noiseInFront = 0;
    std::uint8_t exceptionCode = 0;  // Exception only
    std::uint8_t otherAddress = 0;   // OtherDevice only
    // Where the bytes end in the unfinished start of the answer itself (a
    // prefix of it that agrees with every byte the request fixes); none for
    // Answer, Exception and AnswersOther.
    std::optional<qsizetype> unfinishedFrom{};

    // The request has its answer, or its device answered another request:
    // waiting longer changes nothing.
    bool endsWait() const
    {
        return verdict == ReplyVerdict::Answer || verdict == ReplyVerdict::Exception
               || verdict == ReplyVerdict::AnswersOther;
    }
    // The answer and nothing ahead of it.
    bool isCleanAnswer() const { return verdict == ReplyVerdict::Answer && noiseInFront == 0; }
};

// The verdict on `received` for `request`. Bytes ahead of the answer (noise,
// the tail of an earlier reply, a reply from another device) are passed over:
// an answer starts where the request's address and function (or its exception
// form) begin a frame of the right shape whose CRC holds. Short of an answer,
// whole frames say the most, then the start of the answer, then another
// device's frame.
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

// A gateway's own answer for a unit it has no path to, or that did not
// answer it: nobody is at that address, as far as the gateway can tell.
constexpr bool meansNobodyThere(ExceptionReason reason)
{
    return reason == ExceptionReason::GatewayPathUnavailable || reason == ExceptionReason::GatewayTargetFailed;
}
