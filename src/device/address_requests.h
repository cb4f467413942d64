#pragma once

#include "device/device_request.h"
#include "device/device_rules.h"

#include <QLocale>
#include <QString>

// The sensor's own address query, sent to address 250: it needs no
// knowledge of the device's address.
DeviceRequest addressRead();

// Moves the device at the current address to the new address (1 to 35).
// The current address has no upper limit of its own, so a device above 35
// can still be moved down, but it must fit a byte.
OrRefusal<DeviceRequest> addressChange(const QString& currentText, const QString& newText,
                                       const QLocale& locale = QLocale());
