#pragma once

// A device or gateway on loopback that misbehaves, in a thread of its own
// with plain sockets (a pseudo-terminal for a serial line), so that a line
// driven blocking, or another process, can talk to it: it floods the line
// once asked, or closes its connections (when idle, after each request, at
// once on accepting). It answers a measurement read with registers 1, 2, 3, …
#include "support/reply_bytes.h"

#include <QByteArray>
#include <QString>
#include <QTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

class BadPeer {
public:
    enum class Wire { Serial, RtuOverTcp, ModbusTcp };
    enum class Behaviour {
        FloodsWhenAsked,         // answers a request with a megabyte of 0xFF, as fast as it is taken
        ClosesWhenIdle,          // answers, and closes a connection idle for kIdleLimit
        ClosesAfterEachRequest,  // answers, then closes the connection
        AcceptsAndCloses,        // closes each connection as soon as it is made
    };
    // A flood ends after a megabyte, or after 6 s, so that an engine that
    // waits for it to end still finishes its test.
    static constexpr qsizetype kFloodSize = 1024 * 1024;
    static constexpr std::chrono::seconds kLongestFlood{6};
    static constexpr std::chrono::milliseconds kIdleLimit{100};

    BadPeer(Wire wire, Behaviour behaviour)
        : m_wire(wire)
        , m_behaviour(behaviour)
    {
        QVERIFY(::pipe2(m_quit, O_CLOEXEC) == 0);
        if (wire == Wire::Serial) {
            int slave = -1;
            QVERIFY(::openpty(&m_listen, &slave, nullptr, nullptr, nullptr) == 0);
            // Written without blocking: a flood into a line nobody reads any
            // more must still see the quit.
            QVERIFY(::fcntl(m_listen, F_SETFL, ::fcntl(m_listen, F_GETFL) | O_NONBLOCK) == 0);
            m_lineName = QString::fromLocal8Bit(::ttyname(slave));
            // The slave stays open here too, so that the master reads no
            // hang-up between the line's opens.
            m_slave = slave;
        } else {
            m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t size = sizeof address;
            QVERIFY(::bind(m_listen, reinterpret_cast<sockaddr*>(&address), size) == 0);
            QVERIFY(::listen(m_listen, 8) == 0);
            QVERIFY(::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size) == 0);
            m_lineName = QStringLiteral("%1://127.0.0.1:%2")
                             .arg(wire == Wire::ModbusTcp ? QStringLiteral("tcp") : QStringLiteral("rtu-over-tcp"))
                             .arg(ntohs(address.sin_port));
        }
        m_thread = std::thread([this] { run(); });
    }
    ~BadPeer()
    {
        [[maybe_unused]] const auto written = ::write(m_quit[1], "x", 1);
        if (m_thread.joinable())
            m_thread.join();
        for (const int fd : {m_listen, m_slave, m_quit[0], m_quit[1]})
            if (fd >= 0)
                ::close(fd);
    }
    BadPeer(const BadPeer&) = delete;
    BadPeer& operator=(const BadPeer&) = delete;

    const QString& lineName() const { return m_lineName; }
    int connections() const { return m_connections; }
    int requestsSeen() const { return m_requests; }

private:
    // Waits for `fd` to show `events`; false on a quit, or when `limit` passes.
    bool await(int fd, short events, std::chrono::milliseconds limit)
    {
        pollfd watched[2] = {{fd, events, 0}, {m_quit[0], POLLIN, 0}};
        return ::poll(watched, 2, int(limit.count())) > 0 && watched[1].revents == 0;
    }
    bool quitting() const
    {
        pollfd watched{m_quit[0], POLLIN, 0};
        return ::poll(&watched, 1, 0) > 0;
    }

    void run()
    {
        if (m_wire == Wire::Serial) {
            while (!quitting())
                serve(m_listen);
            return;
        }
        while (await(m_listen, POLLIN, std::chrono::hours{1})) {
            const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            ++m_connections;
            if (m_behaviour != Behaviour::AcceptsAndCloses)
                serve(client);
            ::close(client);
        }
    }

    // Answers the requests of one connection (or of the pseudo-terminal)
    // until it ends or the peer's behaviour ends it.
    void serve(int fd)
    {
        const std::chrono::milliseconds idle =
            m_behaviour == Behaviour::ClosesWhenIdle ? kIdleLimit : std::chrono::milliseconds{std::chrono::hours{1}};
        const qsizetype requestSize = m_wire == Wire::ModbusTcp ? 12 : 8;
        QByteArray received;
        while (true) {
            if (!await(fd, POLLIN, idle))
                return;
            char chunk[256];
            const ssize_t count = ::read(fd, chunk, sizeof chunk);
            if (count <= 0)
                return;
            received.append(chunk, count);
            while (received.size() >= requestSize) {
                const QByteArray request = received.left(requestSize);
                received.remove(0, requestSize);
                ++m_requests;
                if (m_behaviour == Behaviour::FloodsWhenAsked) {
                    flood(fd);
                    return;
                }
                if (!send(fd, replyTo(request)))
                    return;
                if (m_behaviour == Behaviour::ClosesAfterEachRequest)
                    return;
            }
        }
    }

    // Registers 1, 2, 3, … for a measurement read.
    static QByteArray registersPdu(int address, int count)
    {
        QByteArray reply;
        reply.append(char(address)).append(char(3)).append(char(2 * count));
        for (int value = 1; value <= count; ++value)
            reply.append(char(0)).append(char(value));
        return reply;
    }

    QByteArray replyTo(const QByteArray& request) const
    {
        const int count = quint8(request[m_wire == Wire::ModbusTcp ? 11 : 5]);
        if (m_wire != Wire::ModbusTcp)
            return withCrc(registersPdu(quint8(request[0]), count));
        const QByteArray unitAndPdu = registersPdu(quint8(request[6]), count);
        return request.left(4) + char(unitAndPdu.size() >> 8) + char(unitAndPdu.size() & 0xFF) + unitAndPdu;
    }

    bool send(int fd, const QByteArray& bytes)
    {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            if (!await(fd, POLLOUT, std::chrono::seconds{5}))
                return false;
            const ssize_t count =
                m_wire == Wire::Serial
                    ? ::write(fd, bytes.constData() + sent, size_t(bytes.size() - sent))
                    : ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                continue;  // room for less than all of it: wait for more
            if (count <= 0)
                return false;
            sent += count;
        }
        return true;
    }

    void flood(int fd)
    {
        const QByteArray garbage(4096, char(0xFF));
        const auto end = std::chrono::steady_clock::now() + kLongestFlood;
        qsizetype sent = 0;
        while (sent < kFloodSize && std::chrono::steady_clock::now() < end && !quitting() && send(fd, garbage))
            sent += garbage.size();
    }

    Wire m_wire;
    Behaviour m_behaviour;
    QString m_lineName;
    int m_listen = -1;
    int m_slave = -1;
    int m_quit[2]{-1, -1};
    std::atomic<int> m_connections{0};
    std::atomic<int> m_requests{0};
    std::thread m_thread;
};

