#pragma once

// The two modes that run the real window in a process of their own, so that
// each one's memory and start-up are its own. Both print "name value" lines
// on standard output for the suite to read. argc and argv go to QApplication.

// The window polls the sensor named by --settings (a comm.set) through the
// ports folder in TV4182E_PORT_DIR:
//   --period MS --polls N --expect HEX --times FILE [--hidden 1] [--trend 1]
// FILE gets a "tick NS" line for each poll, once the timer handler has run,
// and a "handled NS" line for each reply shown, once the window has handled it.
// Periods below the operator's shortest are driven by the benchmark's own
// precise timer calling the timer handler. With --hidden 1 the window is never
// shown, which leaves out the cost of drawing it. With --trend 1 the trend
// window is open beside it while it polls.
int runPollMode(int argc, char** argv);

// The window starts and shows, then sits idle:
//   --settings FILE --idle-seconds S [--launched-at NS]
int runIdleMode(int argc, char** argv);
