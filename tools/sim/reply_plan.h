#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sim {

// How a reply goes onto the line.
struct ReplyShaping {
    int baud = 9600;
    bool paced = false;                   // one byte at a time, at the byte rate
    std::chrono::milliseconds delay{0};   // before the first byte
    std::optional<int> truncateTo;        // send only this many reply bytes
    bool split = false;                   // two pieces with a pause between
};

// Bytes to write once `offset` has passed since the request ended.
struct TimedChunk {
    std::chrono::microseconds offset;
    std::vector<std::uint8_t> bytes;
};

// The pause between the two pieces of a split reply: longer than the frame
// silence at 9600 baud, so a receiver that cuts frames by silence sees two.
inline constexpr std::chrono::microseconds kSplitPause{5000};

// The writes that put `noise` and then `reply` on the line, in order.
std::vector<TimedChunk> planReply(std::span<const std::uint8_t> reply,
                                  std::span<const std::uint8_t> noise,
                                  const ReplyShaping& shaping);

}  // namespace sim
