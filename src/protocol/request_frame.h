#pragma once

#include "protocol/register_numbers.h"

#include <QByteArray>

#include <array>
#include <cstdint>

// An eight-byte Modbus RTU request: address, function, two register bytes,
// two count-or-value bytes, then the CRC low byte and CRC high byte.
using RequestFrame = std::array<std::uint8_t, 8>;

// The six requests the tool sends. Each is built here and nowhere else;
// the caller has already turned the operator's texts into bytes.
RequestFrame measurementReadFrame(std::uint8_t address, std::uint8_t function,
                                  std::uint8_t startRegister, std::uint8_t count);
RequestFrame parameterBlockReadFrame(std::uint8_t address, std::uint8_t function);
RequestFrame parameterReadFrame(std::uint8_t address, std::uint8_t function, int parameterIndex);
RequestFrame parameterWriteFrame(std::uint8_t address, int parameterIndex, std::uint16_t value);
RequestFrame addressReadFrame();
RequestFrame addressChangeFrame(std::uint8_t currentAddress, std::uint8_t newAddress);

// Fills bytes 6 and 7 with the CRC of bytes 0 to 5, low byte first.
void sealFrame(RequestFrame& frame);

// The two CRC bytes a sealed frame carries, in the order they are sent.
struct FrameCrc {
    std::uint8_t sentFirst = 0;   // the CRC's low-order byte
    std::uint8_t sentSecond = 0;  // its high-order byte
};
FrameCrc frameCrc(const RequestFrame& frame);

QByteArray frameBytes(const RequestFrame& frame);

// Expected reply lengths: address, function, byte count, 2 bytes a register, CRC.
constexpr int blockReplyLength(int registerCount) { return 2 * registerCount + 5; }
constexpr int kParameterBlockReplyLength = blockReplyLength(kParameterBlockRegisterCount);
constexpr int kSingleReadReplyLength = blockReplyLength(1);
