#pragma once

#include "device/answer_values.h"
#include "device/sensor_request.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

// The sensor's operations: the one vocabulary of every face. Each gives its
// request (the frame, the bytes its answer needs, how the answer is read),
// and each answer's meaning comes back as values. An answer here is the frame
// the reply scanner accepted for that very request (scanReply's Answer), so
// its shape, byte count and CRC have been checked. Reads use function 3
// unless another is given (the window sends the function code typed in it).

// The measurements: `count` registers from `start`. The answer's first value
// is taken as register 0 whatever start register was asked for, as the
// window has always shown it; the faces other than the window ask for the six.
SensorRequest measurementRead(std::uint8_t address, std::uint8_t function = kReadHoldingRegisters,
                              std::uint8_t start = 0, std::uint8_t count = kMeasurementCount);
// The measurements an answer carries, its first value taken as `firstRegister`.
MeasurementValues measurementsIn(const QByteArray& answer, int firstRegister = 0);

// Every parameter in one request: registers 6 to 22. The seventeenth is no
// parameter and is left out of the answer.
SensorRequest parameterBlockRead(std::uint8_t address, std::uint8_t function = kReadHoldingRegisters);
std::vector<ParameterValue> parametersIn(const QByteArray& answer);

SensorRequest parameterRead(std::uint8_t address, int index, std::uint8_t function = kReadHoldingRegisters);
ParameterValue parameterIn(const QByteArray& answer, int index);

// The answer to a write is its echo: it carries nothing new. Whether the
// sensor holds the value shows only in a read-back (parameter_write.h).
SensorRequest parameterWrite(std::uint8_t address, int index, std::uint16_t registerValue);

// The sensor's own query, sent to address 250 whatever the device's address.
SensorRequest addressQuery();
// The address an answer to the query or to a change names.
int addressIn(const QByteArray& answer, const RequestFrame& request);

// Moves the device to a new address (the device's rule: isNewAddress). The
// echo of the change does not prove the move; an answer to
// addressConfirmation at the new address does.
SensorRequest addressChange(std::uint8_t currentAddress, std::uint8_t newAddress);
SensorRequest addressConfirmation(std::uint8_t newAddress);
