#pragma once

#include "cli/port_opening.h"
#include "cli/sensor_session.h"

// One reading of watch. A gateway's connection lost at an earlier reading is
// made again first (`reopen`); when that fails, so does the reading. Without
// `reopen` (a serial port) the line stays as it is.
Outcome<Reading> readingAfterReconnect(SensorSession& session, const Reopen& reopen);
