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

// The same on the line a port name opens: a serial line's from its baud; a
// gateway's from what the gateway does, as its baud is not ours to know.
int scanTimeoutMs(const QString& lineName, int baud);

// What --timeout to suggest for a sensor that answered `afterMs` after its
// request, when `timeoutMs` was too short: half as much again, and more than
// before, up to the next 50 ms.
int suggestedTimeoutMs(qint64 afterMs, int timeoutMs);

// The measurement read at every address from --from to --to, at each of
// --bauds (or --baud) in turn, on the master's opened line; one line per
// sensor found. Silence is absence; a damaged answer is somebody there, and
// is retried. A whole answer that comes after its timeout still counts, and
// stderr says so with a longer --timeout to try. Status: kExitDone when a
// sensor was found.
int scanBus(const CliOptions& options, RtuMaster& master, const QString& lineName, const OutputFormatter& format,
            Console& console);
