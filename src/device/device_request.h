#pragma once

#include "device/request_kind.h"
#include "protocol/request_frame.h"

#include <cstdint>
#include <optional>

// A request ready to go out, with what the window keeps of it to read the
// reply. The frame is sealed with its checksum.
struct DeviceRequest {
    RequestFrame frame{};
    RequestKind kind = RequestKind::None;
    // The expected reply length; the address read leaves the previous one.
    std::optional<std::int16_t> replyLength;
    // Block reads: the register of the reply's first value.
    std::optional<std::int16_t> startReadId;
    // The read of one parameter: the field its reply fills.
    std::optional<std::int16_t> parameterIndex;
};

