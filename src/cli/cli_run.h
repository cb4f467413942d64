#pragma once

#include <QStringList>

#include <cstdio>

// Exit status of tv4182e-cli.
enum ExitStatus : int {
    kExitDone = 0,
    kExitDeviceFailed = 1,  // no answer, damaged after all retries, an exception, a different read-back
    kExitOutputFailed = 1,  // stdout could not be written: the data did not arrive either
    kExitBadUsage = 2,      // nothing was sent
    kExitPortFailed = 3,    // the port could not be opened
};

// Runs one command line: data lines to `out`, each flushed as written, and
// each error as one line to `err`. `arguments` start with the program's name.
// A failed write to `out` ends it with kExitOutputFailed.
int runCli(const QStringList& arguments, std::FILE* out, std::FILE* err);
