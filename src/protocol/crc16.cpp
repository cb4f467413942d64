#include "protocol/crc16.h"

std::uint16_t crc16Modbus(std::span<const std::uint8_t> bytes)
{
    constexpr std::uint16_t kInitial = 0xFFFF;
    constexpr std::uint16_t kReflectedPolynomial = 0xA001;

    std::uint16_t crc = kInitial;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            // Bit 0 is tested before the shift; a zero enters at bit 15.
            const bool carry = (crc & 1U) != 0;
            crc = static_cast<std::uint16_t>(crc >> 1);
            if (carry)
                crc ^= kReflectedPolynomial;
        }
    }
    return crc;
}

bool crcChecks(std::span<const std::uint8_t> frame)
{
    if (frame.size() < 3)
        return false;
    const std::uint16_t crc = crc16Modbus(frame.first(frame.size() - 2));
    return frame[frame.size() - 2] == (crc & 0xFF) && frame[frame.size() - 1] == (crc >> 8);
}
