#pragma once

#include "device/device_request.h"
#include "device/request_fields.h"

#include <cstdint>

// The sixteen calibration parameters, index 0 to 15 (register index + 6).

// Every parameter at once: registers 6 to 22. Of the request group only the
// address and function are used.
DeviceRequest parameterBlockRead(const RequestFields& fields);

// One parameter, read with the function given.
DeviceRequest parameterRead(std::uint8_t address, std::uint8_t function, int index);

// The write of one parameter's register value to the device at `address`.
DeviceRequest parameterWrite(std::uint8_t address, int index, std::uint16_t registerValue);
