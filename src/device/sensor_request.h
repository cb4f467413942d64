#pragma once

#include "protocol/request_frame.h"

#include <cstdint>
#include <optional>

// The kind of answer a request waits for. The window keeps it as a 16-bit
// number (CmdType), so the values are fixed.
enum class RequestKind : std::int16_t {
    None = 0,            // nothing sent yet
    BlockRead = 1,       // the measurements, or every parameter at once
    ParameterRead = 2,   // one parameter
    ParameterWrite = 3,  // one parameter; the answer is its echo
    Address = 5,         // the address query, or an address change
};

constexpr std::int16_t kindCode(RequestKind kind)
{
    return static_cast<std::int16_t>(kind);
}

// One request of the sensor's operations (sensor_operations.h), sealed with
// its checksum, and what it takes to read its answer.
struct SensorRequest {
    RequestFrame frame{};
    RequestKind kind = RequestKind::None;
    // How many bytes of the answer raise the receive event: the whole answer,
    // but for a write's echo of eight bytes, whose first six raise it.
    int receiveThreshold = 0;
    // Block reads: the register the answer's first value is taken as.
    std::optional<int> firstRegister;
    // The read or the write of one parameter: its index, 0 to 15.
    std::optional<int> parameterIndex;
};
