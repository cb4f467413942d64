#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace sim {

// Whether the last two bytes are the CRC of the others, low byte first.
// Frames of fewer than three bytes never check.
bool hasValidCrc(std::span<const std::uint8_t> frame);

// Appends the CRC of the bytes so far, low byte first.
void appendCrc(std::vector<std::uint8_t>& frame);

}  // namespace sim
