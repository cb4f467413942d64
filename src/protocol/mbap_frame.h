#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Modbus TCP carries the same request and reply as the serial line, with the
// MBAP header instead of the address and the CRC: transaction id (2 bytes),
// protocol id (2, always 0), length (2: the unit id and the PDU that follow),
// unit id (1, the device's address on the serial side of a gateway), then the
// PDU (function code and data), all big-endian:
//
//   RTU  01 03 00 00 00 06 C5 C8
//   MBAP 00 07 00 00 00 06 01 03 00 00 00 06   (transaction 7)
//
// Plain C++, no Qt: the virtual sensor's gateway front end uses it too.

struct MbapHeader {
    std::uint16_t transactionId = 0;
    std::uint16_t protocolId = 0;
    std::uint16_t length = 0;  // unit id and PDU
    std::uint8_t unitId = 0;
};

constexpr std::size_t kMbapHeaderLength = 7;
// A PDU holds at most 253 bytes, so the length counts at most 254.
constexpr std::uint16_t kMbapMostLength = 254;

// The ADU that carries an RTU frame: its address becomes the unit id, its CRC
// is dropped. Empty for a frame too short to hold a function code.
std::vector<std::uint8_t> mbapFromRtu(std::uint16_t transactionId, std::span<const std::uint8_t> rtuFrame);

// The RTU frame an ADU stands for: the unit id as the address, the PDU, the
// CRC appended.
std::vector<std::uint8_t> rtuFromMbap(std::span<const std::uint8_t> adu);

// How a byte stream starts: a whole ADU of `size` bytes, not yet a whole one,
// or a header no ADU can have (a length short of a unit id and a function
// code, or past the largest PDU), after which the stream cannot be followed.
struct MbapCut {
    enum class Kind { Whole, Incomplete, Broken };
    Kind kind = Kind::Incomplete;
    std::size_t size = 0;
    MbapHeader header;
};
MbapCut cutMbap(std::span<const std::uint8_t> stream);

// Whether a whole ADU answers the request in hand (the transaction id and the
// unit id it went out with), or why not. The protocol id is looked at first:
// an ADU of another protocol says nothing about Modbus requests.
enum class MbapMatch {
    Answers,
    NothingAsked,      // no request has gone out on this connection
    OtherProtocol,     // a protocol id other than Modbus's 0
    OtherTransaction,  // a late answer to an earlier request, or nobody's
    OtherUnit,         // the request's transaction id, from another unit
};
MbapMatch matchMbap(const MbapHeader& answer, std::optional<std::uint16_t> transactionId, std::uint8_t unitId);
