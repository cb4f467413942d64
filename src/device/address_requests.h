#pragma once

#include "device/device_request.h"

#include <cstdint>

// The sensor's own address query, sent to address 250: it needs no
// knowledge of the device's address.
DeviceRequest addressRead();

// Moves the device at the current address to the new address (the device's
// rule: isNewAddress).
DeviceRequest addressChange(std::uint8_t currentAddress, std::uint8_t newAddress);
