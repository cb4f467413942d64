#pragma once

#include "device/device_request.h"
#include "device/request_fields.h"

#include <QLocale>
#include <QString>

// The sixteen calibration parameters, index 0 to 15 (register index + 6).

// Every parameter at once: registers 6 to 22. The request group's four
// fields have been tested, although only the address and function are used.
DeviceRequest parameterBlockRead(const RequestFields& fields);

// One parameter. The address and function texts are taken untested: one that
// does not convert to a byte goes out as 0.
DeviceRequest parameterRead(const QString& addressText, const QString& functionText, int index,
                            const QLocale& locale = QLocale());

// The register value a typed number is written as, by the parameter's write
// rule (a point as the decimal separator where the locale says so); none
// when the number is out of its range or the parameter has no write rule.
std::optional<std::uint16_t> parameterRegisterValue(const QString& valueText, int index,
                                                    const QLocale& locale = QLocale());
// The write of one parameter's register value to the device at `address`.
DeviceRequest parameterWrite(std::uint8_t address, int index, std::uint16_t registerValue);

// Writes one parameter by the register map's write rule. The value is tested
// first, then the device address: one that is not a byte would put the write
// on another device.
OrRefusal<DeviceRequest> parameterWrite(const QString& valueText, const QString& addressText, int index,
                                        const QLocale& locale = QLocale());
