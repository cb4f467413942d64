// tv4182e-sim: a virtual TV4182E sensor on a pseudo-terminal, for working
// with the desktop tool without the hardware and for end-to-end tests.

#include "gateway_front_end.h"
#include "port_link.h"
#include "pseudo_terminal.h"
#include "serve_loop.h"
#include "sim_options.h"
#include "timestamp_log.h"

#include "link/stop_signals.h"
#include "tv4182e_version.h"

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const sim::ParsedOptions parsed = sim::parseOptions(args, std::getenv("TV4182E_PORT_DIR"));
    if (parsed.helpRequested) {
        std::cout << sim::usageText();
        return EXIT_SUCCESS;
    }
    if (parsed.versionRequested) {
        std::cout << "tv4182e-sim " << kProgramVersion << '\n';
        return EXIT_SUCCESS;
    }
    if (!parsed.options) {
        std::cerr << "tv4182e-sim: " << parsed.error << "\n\n" << sim::usageText();
        return 2;
    }
    const sim::SimOptions& options = *parsed.options;

    // Before the link exists, so that a stop signal always removes it.
    StopSignals stop;
    if (!stop.install()) {
        std::cerr << "tv4182e-sim: cannot install the signal handlers\n";
        return EXIT_FAILURE;
    }
    std::string error;
    sim::TimestampLog timestamps;
    if (!options.timestampsPath.empty() && !timestamps.open(options.timestampsPath, error)) {
        std::cerr << "tv4182e-sim: " << error << '\n';
        return EXIT_FAILURE;
    }
    if (options.listen) {
        sim::GatewayFrontEnd gateway(options.baud, !options.split);
        if (!gateway.listen(*options.listen, error)) {
            std::cerr << "tv4182e-sim: " << error << '\n';
            return EXIT_FAILURE;
        }
        std::cout << "ready " << gateway.address() << std::endl;
        gateway.start();
        sim::ServeLoop(options, gateway.lineFd(), stop, options.timestampsPath.empty() ? nullptr : &timestamps).run();
        gateway.stop();
        return EXIT_SUCCESS;
    }
    sim::PseudoTerminal terminal;
    if (!terminal.open(error)) {
        std::cerr << "tv4182e-sim: cannot open a pseudo-terminal: " << error << '\n';
        return EXIT_FAILURE;
    }
    sim::PortLink link;
    if (!link.publish(options.portDir, options.port, terminal.slavePath(), error)) {
        std::cerr << "tv4182e-sim: " << error << '\n';
        return EXIT_FAILURE;
    }

    std::cout << "ready " << link.path() << std::endl;
    sim::ServeLoop(options, terminal.masterFd(), stop, options.timestampsPath.empty() ? nullptr : &timestamps).run();
    // After the last of --exit-after replies, let the client take it first.
    if (options.exitAfter && !stop.stopRequested())
        terminal.waitUntilClientHasRead(std::chrono::seconds{2});
    return EXIT_SUCCESS;
}
