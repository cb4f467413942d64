#include "rtu_framer.h"

#include "protocol/crc16.h"

namespace sim {

namespace {

constexpr std::size_t kToolRequestLength = 8;
// The longest RTU frame; anything beyond it is line noise and is dropped.
constexpr std::size_t kLongestFrame = 256;

}  // namespace

RtuFramer::RtuFramer(std::chrono::microseconds silence)
    : m_silence(silence)
{
}

std::vector<Frame> RtuFramer::push(std::span<const std::uint8_t> bytes, SteadyTime now)
{
    std::vector<Frame> frames;
    if (std::optional<Frame> ended = poll(now))
        frames.push_back(std::move(*ended));
    for (const std::uint8_t byte : bytes) {
        if (m_buffer.size() < kLongestFrame)
            m_buffer.push_back(byte);
        if (m_buffer.size() == kToolRequestLength && crcChecks(m_buffer))
            frames.push_back(takeBuffer());
    }
    if (!bytes.empty())
        m_lastByte = now;
    return frames;
}

std::optional<Frame> RtuFramer::poll(SteadyTime now)
{
    if (m_buffer.empty() || now - m_lastByte < m_silence)
        return std::nullopt;
    return takeBuffer();
}

std::optional<SteadyTime> RtuFramer::deadline() const
{
    if (m_buffer.empty())
        return std::nullopt;
    return m_lastByte + m_silence;
}

Frame RtuFramer::takeBuffer()
{
    Frame frame;
    frame.swap(m_buffer);
    return frame;
}

}  // namespace sim
