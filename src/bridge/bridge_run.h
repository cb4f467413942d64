#pragma once

// The program: its arguments, the configuration checked whole, then the
// service until a stop signal. Exit status 0 after a stop (or --check of a
// good file), 1 when the endpoint cannot listen, 2 for bad usage or a bad
// file, before anything is opened or published.
int runBridge(int argc, char** argv);
