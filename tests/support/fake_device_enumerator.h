#pragma once

#include "link/serial_devices.h"

// Reports whatever table the test sets; the test plugs and unplugs devices by
// changing it.
class FakeDeviceEnumerator final : public SerialDeviceEnumerator {
public:
    QList<SerialDevice> table;
    QList<SerialDevice> devices() const override { return table; }
};
