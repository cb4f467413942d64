#pragma once

#include <chrono>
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

}  // namespace sim
