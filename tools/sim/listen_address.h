#pragma once

#include "protocol/gateway_endpoint.h"

#include <optional>
#include <string_view>

namespace sim {

// Where the virtual sensor listens as a serial-to-Ethernet gateway, named as
// the tools name a gateway to connect to ("tcp://HOST:PORT" speaks Modbus
// TCP, "rtu-over-tcp://HOST:PORT" passes the RTU frames through unchanged),
// so that the address it prints is one they take. Port 0 takes any free port.
using ListenAddress = GatewayEndpoint;

inline std::optional<ListenAddress> parseListenAddress(std::string_view text)
{
    return parseGatewayEndpoint(text);
}

}  // namespace sim
