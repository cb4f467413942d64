#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace sim {

// The device's end of a pseudo-terminal. The client opens the slave device;
// the device reads and writes the master. The slave stays open here too, so
// that a client closing its end does not hang up the master.
class PseudoTerminal {
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Opens a raw, non-blocking pair; on failure says why in `error`.
    bool open(std::string& error);

    // Closing the master throws away what the client has not read yet, so
    // before exiting wait until the client has taken the bytes, at most `limit`.
    void waitUntilClientHasRead(std::chrono::milliseconds limit) const;

    int masterFd() const { return m_master; }
    const std::string& slavePath() const { return m_slavePath; }

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
};

// The baud the client has set on its end of the line. The two ends of a
// Linux pty share one set of terminal settings, so the master sees the speed
// a client set on the slave. Nothing for a descriptor that is no terminal.
std::optional<int> terminalBaud(int fd);

}  // namespace sim
