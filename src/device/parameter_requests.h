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

// Writes one parameter by the register map's write rule. The value is tested
// first, then the device address: one that is not a byte would put the write
// on another device.
OrRefusal<DeviceRequest> parameterWrite(const QString& valueText, const QString& addressText, int index,
                                        const QLocale& locale = QLocale());
