// tv4182e-bench: how the desktop tool behaves while polling the virtual
// sensor, beside a peer program doing the same; see README.md.
#include "bare_poller.h"
#include "bus_runs.h"
#include "suite.h"
#include "window_modes.h"

#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "suite";
    try {
        if (mode == "poll")
            return runPollMode(argc, argv);
        if (mode == "idle")
            return runIdleMode(argc, argv);
        if (mode == "bare")
            return runBarePoller(argc, argv);
        if (mode == "bus")
            return runBusMode(argc, argv);
        if (mode == "suite") {
            const std::vector<std::string> words(argv + std::min(argc, 2), argv + argc);
            return runSuite(std::filesystem::read_symlink("/proc/self/exe").string(), words);
        }
    } catch (const std::exception& error) {
        // A missing figure or a number that does not parse.
        std::cerr << "tv4182e-bench " << mode << ": " << error.what() << '\n';
        return 1;
    }
    std::cerr << "usage: tv4182e-bench [suite [--name value]...] | poll ... | idle ... | bare ... | bus ...\n";
    return 2;
}
