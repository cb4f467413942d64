#include "timestamp_log.h"

#include <cerrno>
#include <cstring>

namespace sim {

namespace {

// Room for about 40,000 lines before the first write to the file.
constexpr std::size_t kBufferBytes = 1 << 20;

}  // namespace

TimestampLog::~TimestampLog()
{
    if (m_file)
        std::fclose(m_file);
}

bool TimestampLog::open(const std::string& path, std::string& error)
{
    m_file = std::fopen(path.c_str(), "w");
    if (!m_file) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    std::setvbuf(m_file, nullptr, _IOFBF, kBufferBytes);
    return true;
}

void TimestampLog::requestArrived(SteadyTime at)
{
    line("rx", at);
}

void TimestampLog::replyWritten(SteadyTime at)
{
    line("tx", at);
}

void TimestampLog::line(const char* tag, SteadyTime at)
{
    if (!m_file)
        return;
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch());
    std::fprintf(m_file, "%s %lld\n", tag, static_cast<long long>(nanoseconds.count()));
}

}  // namespace sim
