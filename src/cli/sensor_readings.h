#pragma once

#include "cli/cli_options.h"
#include "cli/console.h"
#include "cli/output_format.h"
#include "cli/port_opening.h"

class RtuMaster;
class StopSignals;

// read and watch over the sensors of --address, each in turn in the list's
// order, one reading per sensor. A sensor that fails gets its line on stderr
// and the others are still read; the status is then kExitDeviceFailed.
int readSensors(const CliOptions& options, RtuMaster& master, const OutputFormatter& format, Console& console);

// watch keeps its absolute cadence for a whole round of the sensors; a round
// that does not fit the period is said once, and the rounds whose time has
// passed are skipped. --count counts the rounds read, the skipped ones not. A line that fails ends it, unless `reopen` can open it
// again (a gateway's connection): then it is opened again for the next reading.
int watchSensors(const CliOptions& options, RtuMaster& master, const StopSignals& stop, const OutputFormatter& format,
                 Console& console, const Reopen& reopen = {});
