#pragma once

#include <cstdint>

// The request group's values as frame bytes, once the window has read them
// from its texts.
struct RequestFields {
    std::uint8_t address = 0;
    std::uint8_t function = 0;
    std::uint8_t start = 0;
    std::uint8_t count = 0;  // 1 to 7
};
