#pragma once

#include <cstdint>

// The kind of reply the last request waits for. The window keeps it as a
// 16-bit number (CmdType), so the values are fixed.
enum class RequestKind : std::int16_t {
    None = 0,            // nothing sent yet
    BlockRead = 1,       // the measurements, or every parameter at once
    ParameterRead = 2,   // one parameter
    ParameterWrite = 3,  // one parameter; the echo is only shown
    Address = 5,         // the address read, or an address change
};

constexpr std::int16_t kindCode(RequestKind kind)
{
    return static_cast<std::int16_t>(kind);
}
