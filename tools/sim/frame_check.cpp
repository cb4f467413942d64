#include "frame_check.h"

#include "protocol/crc16.h"

namespace sim {

bool hasValidCrc(std::span<const std::uint8_t> frame)
{
    return crcChecks(frame);
}

void appendCrc(std::vector<std::uint8_t>& frame)
{
    const std::uint16_t crc = crc16Modbus(frame);
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
}

}  // namespace sim
