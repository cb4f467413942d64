#include "protocol/gateway_endpoint.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

constexpr std::string_view kModbusTcpScheme = "tcp://";
constexpr std::string_view kRtuOverTcpScheme = "rtu-over-tcp://";

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size()
           && std::equal(prefix.begin(), prefix.end(), text.begin(),
                         [](char expected, char c) { return std::tolower(static_cast<unsigned char>(c)) == expected; });
}

// A host name, an IPv4 address or an IPv6 one (with a zone after "%" when in brackets).
bool isHostCharacter(char c, bool bracketed)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == ':'
           || (bracketed && c == '%');
}

// A bare IPv6 address has two colons at the least ("::1"), so that
// "tcp://::1" is no host ":" at port 1.
bool isHost(std::string_view host, bool bracketed)
{
    const auto colons = std::count(host.begin(), host.end(), ':');
    return !host.empty() && std::all_of(host.begin(), host.end(), [&](char c) { return isHostCharacter(c, bracketed); })
           && (bracketed ? colons > 0 : colons == 0 || colons >= 2);
}

}  // namespace

bool namesGatewayEndpoint(std::string_view text)
{
    return startsWithNoCase(text, kModbusTcpScheme) || startsWithNoCase(text, kRtuOverTcpScheme);
}

std::optional<GatewayEndpoint> parseGatewayEndpoint(std::string_view text)
{
    GatewayEndpoint endpoint;
    if (startsWithNoCase(text, kModbusTcpScheme)) {
        endpoint.mode = GatewayEndpoint::Mode::ModbusTcp;
        text.remove_prefix(kModbusTcpScheme.size());
    } else if (startsWithNoCase(text, kRtuOverTcpScheme)) {
        endpoint.mode = GatewayEndpoint::Mode::RtuOverTcp;
        text.remove_prefix(kRtuOverTcpScheme.size());
    } else {
        return std::nullopt;
    }
    if (text.ends_with('/'))
        text.remove_suffix(1);

    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    std::string_view host = text.substr(0, colon);
    const bool bracketed = host.starts_with('[') && host.ends_with(']') && host.size() >= 2;
    if (bracketed)
        host = host.substr(1, host.size() - 2);
    if (!isHost(host, bracketed))
        return std::nullopt;

    const std::string_view port = text.substr(colon + 1);
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), endpoint.port);
    if (port.empty() || error != std::errc{} || end != port.data() + port.size() || endpoint.port < 0
        || endpoint.port > 65535)
        return std::nullopt;
    endpoint.host = host;
    return endpoint;
}

std::string gatewayEndpointText(GatewayEndpoint::Mode mode, const std::string& host, int port)
{
    const std::string_view scheme = mode == GatewayEndpoint::Mode::ModbusTcp ? kModbusTcpScheme : kRtuOverTcpScheme;
    const bool ipv6 = host.find(':') != std::string::npos;
    return std::string(scheme) + (ipv6 ? '[' + host + ']' : host) + ':' + std::to_string(port);
}
