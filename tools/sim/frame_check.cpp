#include "frame_check.h"

#include "protocol/crc16.h"

namespace sim {

bool hasValidCrc(std::span<const std::uint8_t> frame)
{
    if (frame.size() < 3)
        return false;
    const std::uint16_t crc = crc16Modbus(frame.first(frame.size() - 2));
    return frame[frame.size() - 2] == (crc & 0xFF) && frame[frame.size() - 1] == (crc >> 8);
}

void appendCrc(std::vector<std::uint8_t>& frame)
{
    const std::uint16_t crc = crc16Modbus(frame);
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
}

}  // namespace sim
