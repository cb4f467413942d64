#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace sim {

// "01 03 00 00": two upper-case digits a byte, blanks between.
std::string hexDump(std::span<const std::uint8_t> bytes);

}  // namespace sim
