#pragma once

#include "device/parameter_value.h"
#include "protocol/register_numbers.h"
#include "protocol/request_frame.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <vector>

// The sensor's six operations in numbers, for a face that runs them itself
// (the command-line tool, and the tools after it): the request each sends,
// and what the answer to it means. An answer is the frame that the reply
// scanner accepted for that very request (scanReply's Answer), so its shape,
// byte count and CRC have been checked. Reads use function 3, as the window
// does by default.

// The six measurements as register values 0 to 65535, by register number;
// the register map gives each one's name, unit and display rule.
using MeasurementValues = std::array<int, kMeasurementCount>;

RequestFrame measurementReadRequest(std::uint8_t address);
MeasurementValues measurementsIn(const QByteArray& answer);

// Every parameter in one request, as the window's "read all" sends it: its
// seventeenth register is not a parameter and is left out of the answer.
RequestFrame parameterBlockReadRequest(std::uint8_t address);

RequestFrame parameterReadRequest(std::uint8_t address, int index);

// The answer to a write is its echo: it carries nothing new.
RequestFrame parameterWriteRequest(std::uint8_t address, int index, std::uint16_t registerValue);

// The sensor's own query, sent to address 250 whatever the device's address.
RequestFrame addressQueryRequest();
int addressIn(const QByteArray& answer, const RequestFrame& request);

// Moves the device to a new address (the device's rule: isNewAddress). The
// echo of the change does not prove the move; a read of one register at the
// new address does.
RequestFrame addressChangeRequest(std::uint8_t currentAddress, std::uint8_t newAddress);
RequestFrame addressConfirmRequest(std::uint8_t newAddress);
