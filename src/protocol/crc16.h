#pragma once

#include <cstdint>
#include <span>

// CRC-16/MODBUS: width 16, polynomial 0x8005 (processed reflected as 0xA001),
// init 0xFFFF, input and output reflected, no final XOR; check value over
// "123456789" is 0x4B37. The low-order byte goes on the wire first.
std::uint16_t crc16Modbus(std::span<const std::uint8_t> bytes);

// Appends the CRC of the bytes so far, low byte first: a std::vector of
// bytes or a QByteArray.
template <class Bytes>
void appendCrc(Bytes& frame)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(frame.data());
    const std::uint16_t crc = crc16Modbus(std::span(data, static_cast<std::size_t>(frame.size())));
    frame.push_back(static_cast<typename Bytes::value_type>(crc & 0xFF));
    frame.push_back(static_cast<typename Bytes::value_type>(crc >> 8));
}

// Whether the last two bytes are the CRC of the others, low byte first.
// Fewer than three bytes never check.
bool crcChecks(std::span<const std::uint8_t> frame);
