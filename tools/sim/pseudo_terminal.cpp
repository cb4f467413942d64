#include "pseudo_terminal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

std::string failed(const char* step)
{
    return std::string(step) + ": " + std::strerror(errno);
}

// Bytes written to the master reach the slave's input queue a moment later.
constexpr int kSettleMs = 20;
constexpr int kPollMs = 5;

}  // namespace

PseudoTerminal::~PseudoTerminal()
{
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

void PseudoTerminal::waitUntilClientHasRead(std::chrono::milliseconds limit) const
{
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    ::poll(nullptr, 0, kSettleMs);
    int unread = 0;
    while (::ioctl(m_slave, FIONREAD, &unread) == 0 && unread > 0 && std::chrono::steady_clock::now() < giveUp)
        ::poll(nullptr, 0, kPollMs);
}

bool PseudoTerminal::open(std::string& error)
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0) {
        error = failed("posix_openpt");
        return false;
    }
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        error = failed("grantpt/unlockpt");
        return false;
    }
    const char* name = ::ptsname(m_master);
    if (!name) {
        error = failed("ptsname");
        return false;
    }
    m_slavePath = name;
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);

    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0) {
        error = failed(name);
        return false;
    }
    // Raw bytes both ways: no echo, no line editing, no CR/LF translation,
    // as a serial line carries them.
    termios settings{};
    if (::tcgetattr(m_slave, &settings) != 0) {
        error = failed("tcgetattr");
        return false;
    }
    ::cfmakeraw(&settings);
    if (::tcsetattr(m_slave, TCSANOW, &settings) != 0) {
        error = failed("tcsetattr");
        return false;
    }
    return true;
}

}  // namespace sim
