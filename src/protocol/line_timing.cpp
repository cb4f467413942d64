#include "protocol/line_timing.h"

namespace {

constexpr int kFastLineBaud = 19200;
constexpr std::chrono::microseconds kFastLineSilence{1750};

// Whole microseconds, rounded up so the wait is never shorter than the line needs.
std::chrono::microseconds microsecondsRoundedUp(long long numerator, int baud)
{
    return std::chrono::microseconds{(numerator + baud - 1) / baud};
}

}  // namespace

std::chrono::microseconds frameSilence(int baud)
{
    if (baud > kFastLineBaud)
        return kFastLineSilence;
    // 3.5 characters x 11 bits x 1e6 us = 38.5e6 bit-microseconds.
    return microsecondsRoundedUp(38'500'000, baud);
}

std::chrono::microseconds byteTime(int baud)
{
    return microsecondsRoundedUp(10'000'000, baud);
}

std::chrono::microseconds characterTime(int bytes, int baud)
{
    return microsecondsRoundedUp(11'000'000LL * bytes, baud);
}
