#pragma once

#include "protocol/request_frame.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// What a set of received bytes was, for the traffic log: the verdict of the
// frame check on them against the last request. This is the one place the
// log asks; it rests on findReplyFrame and the CRC alone.
enum class ReceivedKind {
    Reply,         // the well-formed answer to the last request
    Exception,     // the device refused the last request
    AnswersOther,  // a whole frame from the device with a good CRC that answers another request
    OtherDevice,   // a whole frame with a good CRC from another address
    Damaged,       // starts like the answer, but its CRC or byte count is wrong
    Incomplete,    // starts like the answer, but fewer bytes than it needs arrived
    Noise,         // nothing that starts a frame
    Unrequested,   // no request that is answered has gone out
};

struct ReceivedVerdict {
    ReceivedKind kind = ReceivedKind::Noise;
    qsizetype noiseInFront = 0;     // bytes ahead of the frame the verdict is about
    std::uint8_t exceptionCode = 0;  // Exception only
    std::uint8_t otherAddress = 0;   // OtherDevice only
    bool operator==(const ReceivedVerdict&) const = default;

    // Anything but a clean answer is worth the operator's eye.
    bool isError() const { return kind != ReceivedKind::Reply || noiseInFront > 0; }
};

ReceivedVerdict classifyReceived(const QByteArray& received, const RequestFrame& lastRequest);

// The verdict in the window's words, e.g. "异常应答 02：非法数据地址".
QString verdictText(const ReceivedVerdict& verdict);

// What a Modbus exception code means, in the window's words.
QString exceptionMeaningText(int code);
