#pragma once

#include "listen_address.h"
#include "register_bank.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// A further sensor on the same line: its address, and its baud when not --baud's.
struct BusSensor {
    std::uint8_t address = 1;
    std::optional<int> baud;
};

struct SimOptions {
    int port = 4;                            // published as COMn
    std::string portDir;                     // where the COMn link goes
    std::uint8_t address = 1;
    int baud = 9600;
    std::vector<BusSensor> moreSensors;      // --sensor: others on the line beside --address
    std::optional<Measurements> fixedValues; // none: the measurements drift
    bool paced = false;                      // reply at the line's byte rate
    std::chrono::milliseconds delay{0};      // before each reply
    // Faults, for testing the other end.
    bool silent = false;
    int noiseBytes = 0;
    std::optional<int> truncateTo;
    bool split = false;
    std::optional<int> exitAfter;
    std::optional<int> dropEvery;               // leave every Nth request to --address unanswered
    std::optional<std::uint8_t> exceptionCode;  // refuse every request with it
    std::optional<int> refusedWrite;            // refuse writes to this parameter register (6 to 21)
    bool addressAnswerFromOwnAddress = false;   // answer the address query from its own address, byte 2 = 2
    bool verbose = false;
    std::string timestampsPath;              // none: no timestamp log
    std::optional<ListenAddress> listen;     // on TCP as a gateway instead of on a pty
};

struct ParsedOptions {
    std::optional<SimOptions> options;  // none on an error, for --help or --version
    bool helpRequested = false;
    bool versionRequested = false;
    std::string error;
};

// args without the program name; portDirFromEnvironment is the ports folder
// the environment names, or nullptr.
ParsedOptions parseOptions(const std::vector<std::string>& args, const char* portDirFromEnvironment);

std::string usageText();

}  // namespace sim
