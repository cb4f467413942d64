#pragma once

#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A listening socket at ADDRESS:PORT whose queue of connections not yet
// accepted is full: a further connection's first packet is dropped, so it
// never completes. Port 0 takes a free one.
class DeadAddress {
public:
    DeadAddress(const char* address, quint16 port)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(port);
        ::inet_pton(AF_INET, address, &where.sin_addr);
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 || ::listen(m_listener, 0) != 0)
            return;
        socklen_t length = sizeof where;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&where), &length);
        m_port = ntohs(where.sin_port);
        for (int& filler : m_fillers) {
            filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            [[maybe_unused]] const int connecting = ::connect(filler, reinterpret_cast<sockaddr*>(&where), sizeof where);
        }
    }
    ~DeadAddress()
    {
        for (const int filler : m_fillers)
            ::close(filler);
        ::close(m_listener);
    }
    DeadAddress(const DeadAddress&) = delete;
    DeadAddress& operator=(const DeadAddress&) = delete;

    // 0 when it could not listen.
    quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    int m_fillers[2]{-1, -1};
    quint16 m_port = 0;
};
