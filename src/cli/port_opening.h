#pragma once

#include "link/rtu_master.h"

#include <QString>


// Opens the line through the master. Empty when it opened, otherwise the
// error line: "cannot open PORT: REASON", in the tool's words (a busy serial
// port's holder named, a gateway's connection refused, unreachable, unknown).
QString openPort(RtuMaster& master, const BusLine& line, const QString& portName, const QString& lineName);
