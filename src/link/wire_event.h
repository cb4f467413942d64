#pragma once

#include "protocol/mbap_frame.h"

#include <QByteArray>

#include <cstdint>
#include <functional>

// Why a line dropped bytes it received rather than hand them on as a reply,
// and what an answer would have had to carry.
struct WireDrop {
    enum class Reason {
        None,
        NothingAsked,      // no request had gone out on the connection
        OtherProtocol,     // an ADU of a protocol id other than Modbus's 0
        OtherTransaction,  // an ADU of a transaction other than the request in hand's: late, or nobody's
        OtherUnit,         // the request's transaction, from another unit
        ImpossibleLength,  // a header no ADU has: the stream cannot be followed, all that had come is dropped
        Cleared,           // an answer to the request in hand, taken off when the line was cleared for the next
    };
    Reason reason = Reason::None;
    // The request in hand's, which an answer carries.
    std::uint16_t awaitedTransactionId = 0;
    std::uint8_t awaitedUnitId = 0;
};

// What crossed the wire of a line whose wire carries other bytes than the
// RTU frames its user writes and reads: Modbus TCP's ADUs, each in its MBAP
// header and without the CRC that never leaves the program. A line whose
// wire carries the frames as they are (a serial line, RTU over TCP) tells
// nothing: what its user wrote and read is what crossed.
struct WireEvent {
    enum class Kind {
        Sent,     // written
        Taken,    // received, and answers the request in hand: its frame is there to read
        Dropped,  // received, and dropped; `drop` says why
    };
    Kind kind = Kind::Sent;
    QByteArray bytes;
    MbapHeader header{};  // received: as it came (for ImpossibleLength, the header no ADU has)
    WireDrop drop{};
};
using WireObserver = std::function<void(const WireEvent&)>;
