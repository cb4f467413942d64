#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sim {

// Where the virtual sensor listens as a serial-to-Ethernet gateway:
// "tcp://HOST:PORT" speaks Modbus TCP, "rtu-over-tcp://HOST:PORT" passes the
// RTU frames through unchanged. Port 0 takes any free port.
struct ListenAddress {
    enum class Mode { ModbusTcp, RtuOverTcp };
    Mode mode = Mode::ModbusTcp;
    std::string host;
    int port = 0;
};

std::optional<ListenAddress> parseListenAddress(std::string_view text);

// "tcp://127.0.0.1:5020": the address as clients name it.
std::string listenAddressText(ListenAddress::Mode mode, const std::string& host, int port);

}  // namespace sim
