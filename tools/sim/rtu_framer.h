#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sim {

using Frame = std::vector<std::uint8_t>;
using SteadyTime = std::chrono::steady_clock::time_point;

// Cuts the byte stream of the line into frames: a frame ends when the line
// has been quiet for the frame silence. The caller passes the time each chunk
// arrived, so the cutting can be checked without a clock.
//
// Requests from the desktop tool are always eight bytes. So that a fast
// poller is not slowed by the silence timer, a buffer that reaches exactly
// eight bytes whose CRC checks is taken as a frame at once. A longer frame
// whose first eight bytes happen to check (1 in 65536) would be cut there;
// no request the device knows is longer.
class RtuFramer {
public:
    explicit RtuFramer(std::chrono::microseconds silence);

    // Takes the bytes that arrived at `now`; returns the frames this completes,
    // in order: the one ended by the quiet time before them, then any whole
    // eight-byte request.
    std::vector<Frame> push(std::span<const std::uint8_t> bytes, SteadyTime now);

    // The buffered bytes as a frame once the line has been quiet long enough.
    std::optional<Frame> poll(SteadyTime now);

    // When the buffered bytes become a frame by silence; nothing when empty.
    std::optional<SteadyTime> deadline() const;

private:
    Frame takeBuffer();

    std::chrono::microseconds m_silence;
    Frame m_buffer;
    SteadyTime m_lastByte;
};

}  // namespace sim
