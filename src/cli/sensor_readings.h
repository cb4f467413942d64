#pragma once

#include "cli/cli_options.h"
#include "cli/console.h"
#include "cli/output_format.h"

class RtuMaster;
class StopSignals;

// read and watch over the sensors of --address, each in turn in the list's
// order, one reading per sensor. A sensor that fails gets its line on stderr
// and the others are still read; the status is then kExitDeviceFailed.
int readSensors(const CliOptions& options, RtuMaster& master, const OutputFormatter& format, Console& console);

// watch polls the sensors through the bus's engine (bus/bus_poller.h): an
// absolute cadence, where a round that overran is followed at once and only
// rounds whose whole period passed are skipped (said once); --count counts
// the rounds read. A line that fails or will not open is opened again,
// less and less often, and said once for each reason. Every sensor is tried
// every round, however long it has been silent.
int watchSensors(const CliOptions& options, RtuMaster& master, const QString& lineName, const StopSignals& stop,
                 const OutputFormatter& format, Console& console);
