#include "link/gateway_address.h"

#include "protocol/gateway_endpoint.h"

bool namesGateway(const QString& portName)
{
    return namesGatewayEndpoint(portName.toStdString());
}

std::optional<GatewayAddress> gatewayAddress(const QString& portName)
{
    const std::optional<GatewayEndpoint> endpoint = parseGatewayEndpoint(portName.toStdString());
    // A port to connect to: 0 means any free one only to a listener.
    if (!endpoint || endpoint->port < 1)
        return std::nullopt;
    const GatewayAddress::Mode mode = endpoint->mode == GatewayEndpoint::Mode::ModbusTcp
                                          ? GatewayAddress::Mode::ModbusTcp
                                          : GatewayAddress::Mode::RtuOverTcp;
    return GatewayAddress{mode, QString::fromStdString(endpoint->host), static_cast<quint16>(endpoint->port)};
}
