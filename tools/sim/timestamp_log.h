#pragma once

#include "rtu_framer.h"

#include <cstdio>
#include <string>

namespace sim {

// When each request arrived and each reply left, for measuring the other end:
// "rx NS" once a request's last byte is in, "tx NS" as a reply's last byte is
// written to the line. NS is the steady clock (CLOCK_MONOTONIC on Linux) in
// nanoseconds, so another process on the same machine can compare its own
// readings. Lines are buffered and reach the file when the log closes, so
// that logging does not disturb the timing it records.
class TimestampLog {
public:
    TimestampLog() = default;
    ~TimestampLog();
    TimestampLog(const TimestampLog&) = delete;
    TimestampLog& operator=(const TimestampLog&) = delete;

    // Creates or empties the file; on failure says why in `error`.
    bool open(const std::string& path, std::string& error);

    void requestArrived(SteadyTime at);
    void replyWritten(SteadyTime at);

private:
    void line(const char* tag, SteadyTime at);

    std::FILE* m_file = nullptr;
};

}  // namespace sim
