#include "reply_plan.h"

#include <algorithm>

namespace sim {

namespace {

// Lays out bytes from `start`: one chunk, or one chunk a byte when paced.
// Returns when the line is free again.
std::chrono::microseconds layOut(std::span<const std::uint8_t> bytes, std::chrono::microseconds start,
                                 const ReplyShaping& shaping, std::vector<TimedChunk>& chunks)
{
    if (bytes.empty())
        return start;
    if (!shaping.paced) {
        chunks.push_back({start, {bytes.begin(), bytes.end()}});
        return start;
    }
    // 10 bits a byte; each byte timed from the start, so rounding does not add up.
    const long long bitTimes = 10'000'000;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::chrono::microseconds offset{static_cast<long long>(i) * bitTimes / shaping.baud};
        chunks.push_back({start + offset, {bytes[i]}});
    }
    return start + std::chrono::microseconds{static_cast<long long>(bytes.size()) * bitTimes / shaping.baud};
}

}  // namespace

std::vector<TimedChunk> planReply(std::span<const std::uint8_t> reply,
                                  std::span<const std::uint8_t> noise,
                                  const ReplyShaping& shaping)
{
    if (shaping.truncateTo)
        reply = reply.first(std::min(reply.size(), static_cast<std::size_t>(std::max(*shaping.truncateTo, 0))));

    std::vector<TimedChunk> chunks;
    std::chrono::microseconds at = shaping.delay;
    at = layOut(noise, at, shaping, chunks);
    if (shaping.split && reply.size() > 1) {
        const std::size_t half = reply.size() / 2;
        at = layOut(reply.first(half), at, shaping, chunks);
        layOut(reply.subspan(half), at + kSplitPause, shaping, chunks);
    } else {
        layOut(reply, at, shaping, chunks);
    }
    return chunks;
}

}  // namespace sim
