#pragma once

#include <optional>
#include <string>
#include <string_view>

// A serial-to-Ethernet gateway as an operator writes it, in a port name or a
// listen address: "tcp://HOST:PORT" speaks Modbus TCP (the sensor's address
// is the unit id), "rtu-over-tcp://HOST:PORT" carries the serial line's RTU
// frames unchanged. The scheme in any case; an IPv6 host in brackets
// ("tcp://[::1]:502", as the virtual sensor prints it) or bare, where the
// last colon comes before the port; one "/" may end it. Nothing else: no
// user, path, query or fragment.
//
// Plain C++, no Qt: the virtual sensor parses its --listen with it, the tools
// their --port, so both take the same names.
struct GatewayEndpoint {
    enum class Mode { ModbusTcp, RtuOverTcp };
    Mode mode = Mode::ModbusTcp;
    std::string host;  // without brackets
    int port = 0;      // 0 to 65535; whether 0 (any free port) will do is the caller's
};

// Whether the text starts with one of the two schemes, and so names a
// gateway (well formed or not) rather than a device.
bool namesGatewayEndpoint(std::string_view text);

std::optional<GatewayEndpoint> parseGatewayEndpoint(std::string_view text);

// "tcp://127.0.0.1:5020", "rtu-over-tcp://[::1]:4001": the form the parser takes.
std::string gatewayEndpointText(GatewayEndpoint::Mode mode, const std::string& host, int port);
