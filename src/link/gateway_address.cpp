#include "link/gateway_address.h"

#include <QUrl>

namespace {

std::optional<GatewayAddress::Mode> modeOfScheme(const QString& scheme)
{
    if (scheme == QLatin1String("tcp"))
        return GatewayAddress::Mode::ModbusTcp;
    if (scheme == QLatin1String("rtu-over-tcp"))
        return GatewayAddress::Mode::RtuOverTcp;
    return std::nullopt;
}

}  // namespace

bool namesGateway(const QString& portName)
{
    const qsizetype separator = portName.indexOf(QLatin1String("://"));
    return separator > 0 && modeOfScheme(portName.left(separator).toLower()).has_value();
}

std::optional<GatewayAddress> gatewayAddress(const QString& portName)
{
    if (!namesGateway(portName))
        return std::nullopt;
    const QUrl url(portName, QUrl::StrictMode);
    const int port = url.port(0);
    if (!url.isValid() || url.host().isEmpty() || port < 1 || !url.userInfo().isEmpty()
        || !(url.path().isEmpty() || url.path() == QLatin1String("/")) || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    return GatewayAddress{*modeOfScheme(url.scheme()), url.host(), static_cast<quint16>(port)};
}
