#pragma once

// The least a poller can do, as a yardstick for this machine: no event loop,
// no window, a sleep to each absolute deadline, one write, one read.
//   --link PATH --period MS --polls N
// Prints "polls N", "replies N" and "polling_cpu_s S".
int runBarePoller(int argc, char** argv);
