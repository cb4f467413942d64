#pragma once

#include "cli/cli_options.h"
#include "cli/console.h"
#include "cli/output_format.h"

#include <QString>

class RtuMaster;

// How long scan waits for an answer at `baud` unless --timeout says: the
// measurement read's request and reply on the wire and a sensor's
// turnaround. Absent addresses stay silent, so this sets the scan's time.
int scanTimeoutMs(int baud);

// The measurement read at every address from --from to --to, at each of
// --bauds (or --baud) in turn, on the master's opened line; one line per
// sensor found. Silence is absence; a damaged answer is somebody there, and
// is retried. Status: kExitDone when a sensor was found.
int scanBus(const CliOptions& options, RtuMaster& master, const QString& devicePath, const OutputFormatter& format,
            Console& console);
