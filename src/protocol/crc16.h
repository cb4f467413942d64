#pragma once

#include <cstdint>
#include <span>

// CRC-16/MODBUS: width 16, polynomial 0x8005 (processed reflected as 0xA001),
// init 0xFFFF, input and output reflected, no final XOR; check value over
// "123456789" is 0x4B37. The low-order byte goes on the wire first.
std::uint16_t crc16Modbus(std::span<const std::uint8_t> bytes);

// Whether the last two bytes are the CRC of the others, low byte first.
// Fewer than three bytes never check.
bool crcChecks(std::span<const std::uint8_t> frame);
