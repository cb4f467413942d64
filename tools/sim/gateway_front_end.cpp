#include "gateway_front_end.h"

#include "protocol/crc16.h"
#include "protocol/line_timing.h"
#include "protocol/mbap_frame.h"
#include "protocol/register_numbers.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace sim {

namespace {

using namespace std::chrono_literals;

// A gateway gives up on a device that does not answer.
constexpr auto kReplyLimit = 1s;
// The longest reply a sensor sends (all parameters: 5 + 2 × 17 bytes).
constexpr std::size_t kLongestReply = 39;

std::string failed(const std::string& step)
{
    return step + ": " + std::strerror(errno);
}

void closeDescriptor(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

std::string numericHost(const sockaddr_storage& address)
{
    char host[NI_MAXHOST] = {};
    ::getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof address, host, sizeof host, nullptr, 0,
                  NI_NUMERICHOST);
    return host;
}

}  // namespace

GatewayFrontEnd::GatewayFrontEnd(int baud, bool keepStalledRepliesWhole)
    : m_replyFramer(frameSilence(baud))
    , m_keepStalledRepliesWhole(keepStalledRepliesWhole)
{
}

GatewayFrontEnd::~GatewayFrontEnd()
{
    stop();
    closeDescriptor(m_clientFd);
    closeDescriptor(m_listenFd);
    for (int* fd : {&m_line[0], &m_line[1], &m_quit[0], &m_quit[1]})
        closeDescriptor(*fd);
}

bool GatewayFrontEnd::listen(const ListenAddress& address, std::string& error)
{
    m_mode = address.mode;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, m_line) != 0
        || ::pipe2(m_quit, O_CLOEXEC) != 0) {
        error = failed("socketpair");
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(address.port);
    if (const int status = ::getaddrinfo(address.host.c_str(), service.c_str(), &hints, &found); status != 0) {
        error = "cannot listen on " + address.host + ": " + ::gai_strerror(status);
        return false;
    }
    for (const addrinfo* candidate = found; candidate && m_listenFd < 0; candidate = candidate->ai_next) {
        m_listenFd = ::socket(candidate->ai_family, candidate->ai_socktype | SOCK_CLOEXEC, candidate->ai_protocol);
        const int reuse = 1;
        if (m_listenFd < 0 || ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0
            || ::bind(m_listenFd, candidate->ai_addr, candidate->ai_addrlen) != 0 || ::listen(m_listenFd, 4) != 0) {
            error = failed("cannot listen on " + gatewayEndpointText(address.mode, address.host, address.port));
            closeDescriptor(m_listenFd);
        }
    }
    ::freeaddrinfo(found);
    if (m_listenFd < 0)
        return false;
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&bound), &length);
    const int port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6&>(bound).sin6_port
                                                       : reinterpret_cast<const sockaddr_in&>(bound).sin_port);
    m_address = gatewayEndpointText(address.mode, numericHost(bound), port);
    return true;
}

void GatewayFrontEnd::start()
{
    m_thread = std::thread([this] { run(); });
}

void GatewayFrontEnd::stop()
{
    if (!m_thread.joinable())
        return;
    const char quit = 'q';
    (void)!::write(m_quit[1], &quit, 1);
    m_thread.join();
}

void GatewayFrontEnd::run()
{
    while (true) {
        SteadyTime now = std::chrono::steady_clock::now();
        // One client at a time: the next waits in the queue of the listening socket.
        const int waiting = m_clientFd < 0 ? m_listenFd : -1;
        pollfd fds[4]{{m_quit[0], POLLIN, 0}, {waiting, POLLIN, 0}, {m_clientFd, POLLIN, 0}, {m_line[1], POLLIN, 0}};
        if (::poll(fds, 4, pollTimeoutMs(now)) < 0 && errno != EINTR)
            return;
        now = std::chrono::steady_clock::now();
        if (fds[1].revents & POLLIN)
            acceptClient();
        if (fds[2].revents != 0)
            readClient(now);
        if (fds[3].revents & POLLIN)
            readLine(now);
        if (std::optional<Frame> frame = m_replyFramer.poll(now))
            lineFrame(*frame);
        if (m_awaited && now >= m_awaited->giveUp)
            m_awaited.reset();
        sendNextRequest(now);
        if (fds[0].revents != 0) {
            // What the serve loop wrote last still reaches the client.
            readLine(now);
            if (std::optional<Frame> frame = m_replyFramer.poll(now + kReplyLimit))
                lineFrame(*frame);
            return;
        }
    }
}

void GatewayFrontEnd::acceptClient()
{
    m_clientFd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
}

void GatewayFrontEnd::readClient(SteadyTime now)
{
    std::uint8_t buffer[512];
    const ssize_t count = ::recv(m_clientFd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (count <= 0) {
        if (count == 0 || (errno != EAGAIN && errno != EINTR))
            closeClient();
        return;
    }
    if (m_mode == ListenAddress::Mode::RtuOverTcp) {
        (void)!::send(m_line[1], buffer, static_cast<std::size_t>(count), MSG_NOSIGNAL);
        return;
    }
    m_fromClient.insert(m_fromClient.end(), buffer, buffer + count);
    while (true) {
        const MbapCut cut = cutMbap(m_fromClient);
        if (cut.kind == MbapCut::Kind::Broken) {
            // The stream cannot be followed any more: as a gateway does, drop the client.
            closeClient();
            return;
        }
        if (cut.kind == MbapCut::Kind::Incomplete)
            break;
        m_requests.emplace_back(m_fromClient.begin(), m_fromClient.begin() + static_cast<std::ptrdiff_t>(cut.size));
        m_fromClient.erase(m_fromClient.begin(), m_fromClient.begin() + static_cast<std::ptrdiff_t>(cut.size));
    }
    sendNextRequest(now);
}

void GatewayFrontEnd::readLine(SteadyTime now)
{
    std::uint8_t buffer[512];
    ssize_t count = 0;
    while ((count = ::recv(m_line[1], buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
        const std::span<const std::uint8_t> bytes(buffer, static_cast<std::size_t>(count));
        if (m_mode == ListenAddress::Mode::RtuOverTcp) {
            sendToClient(Bytes(bytes.begin(), bytes.end()));
            continue;
        }
        for (const Frame& frame : m_replyFramer.push(bytes, now))
            lineFrame(frame);
    }
}

void GatewayFrontEnd::lineFrame(const Frame& piece)
{
    Frame frame = piece;
    if (!m_heldPiece.empty()) {
        frame = std::exchange(m_heldPiece, {});
        frame.insert(frame.end(), piece.begin(), piece.end());
        if (!crcChecks(frame))
            frame = piece;
    }
    if (m_awaited && !crcChecks(frame) && m_keepStalledRepliesWhole && frame.size() < kLongestReply)
        m_heldPiece = frame;
    // Noise, a damaged reply, a reply nobody waits for any more, or one that
    // answers another request.
    if (!m_awaited || !crcChecks(frame) || !answersAwaited(frame))
        return;
    Frame answer = frame;
    answer[0] = m_awaited->unitId;  // a gateway answers for the unit that was asked
    sendToClient(mbapFromRtu(m_awaited->transactionId, answer));
    m_awaited.reset();
}

bool GatewayFrontEnd::answersAwaited(const Frame& frame) const
{
    // Address, function code and CRC at the least.
    if (frame.size() < 4)
        return false;
    // The address query reaches every sensor, and some answer it from their own address.
    const bool addressQuery = m_awaited->unitId == kAddressQuerySlave && m_awaited->function == kAddressQueryFunction;
    return (addressQuery || frame[0] == m_awaited->unitId) && (frame[1] & ~kExceptionFlag) == m_awaited->function;
}

void GatewayFrontEnd::sendNextRequest(SteadyTime now)
{
    if (m_requests.empty())
        return;
    // A client that asks again has given up on the request before (as a scan
    // does at an absent address): the newest request goes to the line.
    const Bytes request = std::move(m_requests.front());
    m_requests.pop_front();
    const MbapCut cut = cutMbap(request);
    const Bytes frame = rtuFromMbap(request);
    m_awaited = AwaitedReply{cut.header.transactionId, cut.header.unitId, frame[1], now + kReplyLimit};
    m_heldPiece.clear();
    (void)!::send(m_line[1], frame.data(), frame.size(), MSG_NOSIGNAL);
}

void GatewayFrontEnd::sendToClient(const Bytes& bytes)
{
    // With no client, the reply is lost, as on a gateway whose client left.
    if (m_clientFd >= 0 && ::send(m_clientFd, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0)
        closeClient();
}

void GatewayFrontEnd::closeClient()
{
    closeDescriptor(m_clientFd);
    m_fromClient.clear();
    m_requests.clear();
    m_awaited.reset();
    m_heldPiece.clear();
}

int GatewayFrontEnd::pollTimeoutMs(SteadyTime now) const
{
    std::optional<SteadyTime> wake = m_replyFramer.deadline();
    if (m_awaited)
        wake = wake ? std::min(*wake, m_awaited->giveUp) : m_awaited->giveUp;
    if (!wake)
        return -1;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*wake - now);
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0));
}

}  // namespace sim
