#pragma once

#include "link/bus_line.h"

#include <QString>

#include <memory>

// The line a port name asks for: a Modbus TCP or an RTU-over-TCP gateway for
// "tcp://…" and "rtu-over-tcp://…" (a malformed one's line fails to open,
// saying so), otherwise the serial port at that device path.
// `wakeDescriptor` (when not negative) ends any of its waits.
std::unique_ptr<BusLine> lineForPort(const QString& name, int wakeDescriptor = -1);
