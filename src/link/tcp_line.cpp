#include "link/tcp_line.h"

#include "link/descriptor_wait.h"
#include "link/gateway_address.h"

#include <QHostInfo>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

using namespace std::chrono_literals;

// A gateway on the local network answers a connection at once; one that
// has not answered by then is taken for gone.
constexpr auto kConnectLimit = 5s;

OpenFailure connectFailureOf(int error)
{
    switch (error) {
    case ECONNREFUSED: return OpenFailure::ConnectionRefused;
    case EHOSTUNREACH:
    case ENETUNREACH:
    case EHOSTDOWN:
    case ENETDOWN: return OpenFailure::HostUnreachable;
    case ETIMEDOUT: return OpenFailure::ConnectTimedOut;
    default: return OpenFailure::Other;
    }
}

}  // namespace

TcpLine::TcpLine(int wakeDescriptor)
    : m_wakeDescriptor(wakeDescriptor)
{
    QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] {
        if (m_notices.bytesArrived)
            m_notices.bytesArrived();
    });
    QObject::connect(&m_socket, &QTcpSocket::errorOccurred, [this](QAbstractSocket::SocketError error) {
        if (m_notices.failed && error != QAbstractSocket::SocketTimeoutError)
            m_notices.failed(m_socket.state() != QAbstractSocket::ConnectedState);
    });
}

OpenFailure TcpLine::open(const QString& name, const LineSettings&)
{
    m_socket.abort();
    const std::optional<GatewayAddress> gateway = gatewayAddress(name);
    if (!gateway) {
        m_error = QStringLiteral("not a gateway's address");
        return OpenFailure::Other;
    }
    const QHostInfo host = QHostInfo::fromName(gateway->host);
    if (host.error() != QHostInfo::NoError || host.addresses().isEmpty()) {
        m_error = host.errorString();
        return OpenFailure::UnknownHost;
    }
    // Each address the name has, until one takes the connection.
    OpenFailure failure = OpenFailure::Other;
    for (const QHostAddress& address : host.addresses()) {
        failure = connectTo(address, gateway->port);
        if (failure == OpenFailure::None)
            return failure;
    }
    return failure;
}

OpenFailure TcpLine::connectTo(const QHostAddress& address, quint16 port)
{
    // The connection is made here rather than by Qt, whose blocking connect
    // cannot be cut short: so a stop ends the wait at once. Qt then takes
    // the connected socket.
    m_socket.abort();
    sockaddr_storage peer{};
    socklen_t peerLength = 0;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto& ipv4 = reinterpret_cast<sockaddr_in&>(peer);
        ipv4.sin_family = AF_INET;
        ipv4.sin_port = htons(port);
        ipv4.sin_addr.s_addr = htonl(address.toIPv4Address());
        peerLength = sizeof ipv4;
    } else {
        auto& ipv6 = reinterpret_cast<sockaddr_in6&>(peer);
        ipv6.sin6_family = AF_INET6;
        ipv6.sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&ipv6.sin6_addr, &bytes, sizeof bytes);
        ipv6.sin6_scope_id = static_cast<std::uint32_t>(address.scopeId().toUInt());
        peerLength = sizeof ipv6;
    }
    const int descriptor = ::socket(peer.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return OpenFailure::Other;
    }
    int error = 0;
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&peer), peerLength) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            switch (waitForDescriptor(descriptor, POLLOUT, m_wakeDescriptor, Clock::now() + kConnectLimit)) {
            case DescriptorWait::Ready: {
                socklen_t length = sizeof error;
                ::getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length);
                break;
            }
            case DescriptorWait::DeadlinePassed: error = ETIMEDOUT; break;
            case DescriptorWait::Woken: error = EINTR; break;
            case DescriptorWait::Failed: error = errno; break;
            }
        }
    }
    if (error != 0) {
        ::close(descriptor);
        m_error = error == ETIMEDOUT ? QStringLiteral("no answer within %1 s").arg(std::chrono::seconds{kConnectLimit}.count())
                  : error == EINTR  ? QStringLiteral("stopped while connecting")
                                    : QString::fromLocal8Bit(std::strerror(error));
        return connectFailureOf(error);
    }
    m_socket.setSocketDescriptor(descriptor);
    // Each request leaves at once rather than waiting to be joined by more bytes.
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_error.clear();
    return OpenFailure::None;
}

bool TcpLine::write(const QByteArray& bytes)
{
    if (m_socket.state() != QAbstractSocket::ConnectedState)
        return false;
    m_socket.write(bytes);
    m_socket.flush();
    if (m_socket.bytesToWrite() > 0)
        m_socket.waitForBytesWritten(1000);
    return stillConnected();
}

QByteArray TcpLine::readAvailable()
{
    return m_socket.readAll();
}

void TcpLine::clearInput()
{
    takeEverything();
}

QByteArray TcpLine::takeEverything()
{
    // What the system holds for the socket too, not only what Qt has read.
    if (m_socket.state() == QAbstractSocket::ConnectedState)
        m_socket.waitForReadyRead(0);
    return m_socket.readAll();
}

SerialLine::Wait TcpLine::waitForBytes(Clock::time_point deadline)
{
    while (m_socket.bytesAvailable() == 0) {
        if (!stillConnected())
            return Wait::LineFailed;
        switch (waitForDescriptor(int(m_socket.socketDescriptor()), POLLIN, m_wakeDescriptor, deadline)) {
        case DescriptorWait::Ready: break;
        case DescriptorWait::DeadlinePassed: return Wait::DeadlinePassed;
        case DescriptorWait::Woken: return Wait::Stopped;
        case DescriptorWait::Failed: return Wait::LineFailed;
        }
        // Qt reads what arrived, or learns that the gateway closed the connection.
        m_socket.waitForReadyRead(0);
    }
    return Wait::BytesArrived;
}

QString TcpLine::errorText() const
{
    return m_error;
}

bool TcpLine::stillConnected()
{
    if (m_socket.state() == QAbstractSocket::ConnectedState)
        return true;
    m_error = m_socket.errorString();
    return false;
}
