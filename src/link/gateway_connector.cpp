#include "link/gateway_connector.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

using namespace std::chrono_literals;

// How long an attempt has to itself before the next address is tried beside it.
constexpr auto kAttemptHeadStart = 250ms;

struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
};

SocketAddress socketAddressOf(const QHostAddress& address, quint16 port)
{
    SocketAddress peer;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto& ipv4 = reinterpret_cast<sockaddr_in&>(peer.storage);
        ipv4.sin_family = AF_INET;
        ipv4.sin_port = htons(port);
        ipv4.sin_addr.s_addr = htonl(address.toIPv4Address());
        peer.length = sizeof ipv4;
    } else {
        auto& ipv6 = reinterpret_cast<sockaddr_in6&>(peer.storage);
        ipv6.sin6_family = AF_INET6;
        ipv6.sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&ipv6.sin6_addr, &bytes, sizeof bytes);
        ipv6.sin6_scope_id = static_cast<std::uint32_t>(address.scopeId().toUInt());
        peer.length = sizeof ipv6;
    }
    return peer;
}

}  // namespace

GatewayConnector::GatewayConnector(const GatewayAddress& gateway, const HostLookupStart& lookup,
                                   std::chrono::milliseconds limit)
    : m_gateway(gateway)
    , m_giveUp(Clock::now() + limit)
    , m_lookup(lookup(gateway.host))
{
    m_problem.gateway = gateway;
    m_problem.limit = limit;
    advance();
}

GatewayConnector::~GatewayConnector()
{
    closeAttempts();
    if (m_connected >= 0)
        ::close(m_connected);
}

void GatewayConnector::advance()
{
    if (m_state != State::Working)
        return;
    if (m_lookup)
        takeLookupAnswer();
    if (m_state == State::Working && !m_lookup) {
        checkAttempts();
        if (m_state == State::Working)
            startAttempts(Clock::now());
    }
    if (m_state == State::Working && Clock::now() >= m_giveUp)
        fail(m_lookup ? GatewayProblem::Reason::LookupTimedOut : GatewayProblem::Reason::NoAnswer);
}

void GatewayConnector::takeLookupAnswer()
{
    const std::optional<HostLookup::Answer> answer = m_lookup->answer();
    if (!answer)
        return;
    m_lookup.reset();
    switch (answer->error) {
    case HostLookup::Answer::Error::NotFound: fail(GatewayProblem::Reason::HostNotFound); return;
    case HostLookup::Answer::Error::Failed: fail(GatewayProblem::Reason::LookupFailed, answer->code); return;
    case HostLookup::Answer::Error::None: break;
    }
    m_addresses = answer->addresses;
    m_nextAttempt = Clock::now();
    if (m_addresses.empty())
        fail(GatewayProblem::Reason::HostNotFound);
}

void GatewayConnector::checkAttempts()
{
    if (m_attempts.empty())
        return;
    std::vector<pollfd> polled;
    for (const int attempt : m_attempts)
        polled.push_back({attempt, POLLOUT, 0});
    if (::poll(polled.data(), polled.size(), 0) <= 0)
        return;
    std::vector<int> waiting;
    for (const pollfd& entry : polled) {
        if (entry.revents == 0) {
            waiting.push_back(entry.fd);
            continue;
        }
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(entry.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            error = errno;
        if (error == 0 && m_connected < 0) {
            m_connected = entry.fd;
            continue;
        }
        m_lastError = error != 0 ? error : m_lastError;
        ::close(entry.fd);
    }
    m_attempts = std::move(waiting);
    if (m_connected >= 0) {
        closeAttempts();
        m_state = State::Connected;
        return;
    }
    // Nothing left waiting: the next address need not wait its turn.
    if (m_attempts.empty())
        m_nextAttempt = Clock::now();
}

void GatewayConnector::startAttempts(Clock::time_point now)
{
    while (now >= m_nextAttempt && m_nextAddress < m_addresses.size()) {
        const SocketAddress peer = socketAddressOf(m_addresses[m_nextAddress++], m_gateway.port);
        const int attempt = ::socket(peer.storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (attempt < 0) {
            m_lastError = errno;
            continue;
        }
        if (::connect(attempt, reinterpret_cast<const sockaddr*>(&peer.storage), peer.length) == 0) {
            m_connected = attempt;
            closeAttempts();
            m_state = State::Connected;
            return;
        }
        if (errno != EINPROGRESS) {
            // Refused or unreachable at once: the next address straight away.
            m_lastError = errno;
            ::close(attempt);
            continue;
        }
        m_attempts.push_back(attempt);
        m_nextAttempt = now + kAttemptHeadStart;
    }
    if (m_attempts.empty() && m_nextAddress >= m_addresses.size())
        fail(GatewayProblem::Reason::ConnectFailed, m_lastError);
}

std::vector<pollfd> GatewayConnector::watched() const
{
    std::vector<pollfd> watched;
    if (m_state != State::Working)
        return watched;
    if (m_lookup)
        watched.push_back({m_lookup->descriptor(), POLLIN, 0});
    for (const int attempt : m_attempts)
        watched.push_back({attempt, POLLOUT, 0});
    return watched;
}

GatewayConnector::Clock::time_point GatewayConnector::nextStep() const
{
    if (!m_lookup && m_nextAddress < m_addresses.size())
        return std::min(m_giveUp, m_nextAttempt);
    return m_giveUp;
}

int GatewayConnector::takeSocket()
{
    return std::exchange(m_connected, -1);
}

void GatewayConnector::stop()
{
    if (m_state == State::Working)
        fail(GatewayProblem::Reason::Stopped);
}

void GatewayConnector::fail(GatewayProblem::Reason reason, int code)
{
    closeAttempts();
    m_lookup.reset();
    m_problem.reason = reason;
    m_problem.code = code;
    m_state = State::Failed;
}

void GatewayConnector::closeAttempts()
{
    for (const int attempt : m_attempts)
        ::close(attempt);
    m_attempts.clear();
}
