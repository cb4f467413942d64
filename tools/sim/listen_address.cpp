#include "listen_address.h"

#include <charconv>

namespace sim {

namespace {

constexpr std::string_view kModbusTcpScheme = "tcp://";
constexpr std::string_view kRtuOverTcpScheme = "rtu-over-tcp://";

}  // namespace

std::optional<ListenAddress> parseListenAddress(std::string_view text)
{
    ListenAddress address;
    if (text.starts_with(kModbusTcpScheme)) {
        address.mode = ListenAddress::Mode::ModbusTcp;
        text.remove_prefix(kModbusTcpScheme.size());
    } else if (text.starts_with(kRtuOverTcpScheme)) {
        address.mode = ListenAddress::Mode::RtuOverTcp;
        text.remove_prefix(kRtuOverTcpScheme.size());
    } else {
        return std::nullopt;
    }
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0)
        return std::nullopt;
    const std::string_view port = text.substr(colon + 1);
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), address.port);
    if (port.empty() || error != std::errc{} || end != port.data() + port.size() || address.port < 0
        || address.port > 65535)
        return std::nullopt;
    address.host = text.substr(0, colon);
    return address;
}

std::string listenAddressText(ListenAddress::Mode mode, const std::string& host, int port)
{
    const std::string_view scheme = mode == ListenAddress::Mode::ModbusTcp ? kModbusTcpScheme : kRtuOverTcpScheme;
    return std::string(scheme) + host + ':' + std::to_string(port);
}

}  // namespace sim
