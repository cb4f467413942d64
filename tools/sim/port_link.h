#pragma once

#include <string>

namespace sim {

// The name "COMn" in the ports folder, a symbolic link to the pseudo-terminal,
// which is how the desktop tool finds port n. Removed again on destruction.
class PortLink {
public:
    PortLink() = default;
    ~PortLink();
    PortLink(const PortLink&) = delete;
    PortLink& operator=(const PortLink&) = delete;

    // Fails when the folder is missing or COMn already leads somewhere live; a
    // link left dangling by an earlier run is replaced.
    bool publish(const std::string& folder, int port, const std::string& target, std::string& error);
    void remove();

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace sim
