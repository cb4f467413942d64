#include "port_link.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {

PortLink::~PortLink()
{
    remove();
}

bool PortLink::publish(const std::string& folder, int port, const std::string& target, std::string& error)
{
    struct stat folderInfo{};
    if (::stat(folder.c_str(), &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode)) {
        error = "ports folder " + folder + " is not a folder";
        return false;
    }
    const std::string path = folder + "/COM" + std::to_string(port);

    struct stat existing{};
    if (::lstat(path.c_str(), &existing) == 0) {
        struct stat live{};
        if (!S_ISLNK(existing.st_mode) || ::stat(path.c_str(), &live) == 0) {
            error = path + " is already in use";
            return false;
        }
        ::unlink(path.c_str());
    }
    if (::symlink(target.c_str(), path.c_str()) != 0) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    m_path = path;
    return true;
}

void PortLink::remove()
{
    if (m_path.empty())
        return;
    ::unlink(m_path.c_str());
    m_path.clear();
}

}  // namespace sim
