#pragma once

#include <QString>

#include <optional>

// A serial-to-Ethernet gateway as the operator names it instead of a port:
// "tcp://HOST:PORT" speaks Modbus TCP (the sensor's address is the unit id),
// "rtu-over-tcp://HOST:PORT" carries the serial line's RTU frames unchanged.
// The names are read as the virtual sensor reads its --listen (see
// protocol/gateway_endpoint.h).
struct GatewayAddress {
    enum class Mode { ModbusTcp, RtuOverTcp };
    Mode mode = Mode::ModbusTcp;
    QString host;
    quint16 port = 0;
};

// Whether the name starts with one of the two schemes (and so is no device path).
bool namesGateway(const QString& portName);

// The gateway a name gives, or none when it is no gateway's name or is
// malformed: a host (an IPv6 one in brackets) and a port of 1 to 65535.
std::optional<GatewayAddress> gatewayAddress(const QString& portName);
