/*
 * Turns nanosecond timestamp lists into millisecond statistics: cadenceOf measures the gaps
 * between consecutive arrivals, latencyOf pairs each handling with the reply before it, delaysOf
 * pairs by index, and all three summarise through spreadOf, which takes nearest-rank percentiles.
 */
#include "figures.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kNsPerMs = 1e6;

}  // namespace

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Nearest rank, clamped to 1..n: with 10 values 0.5 gives rank 5 (index 4) and 0.99 gives rank
    // 10, the maximum; fraction 0 gives the minimum.
    const auto rank = std::size_t(std::ceil(fraction * double(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

Spread spreadOf(const std::vector<double>& milliseconds)
{
    return {int(milliseconds.size()), percentile(milliseconds, 0.5), percentile(milliseconds, 0.99),
            percentile(milliseconds, 1.0)};
}

Cadence cadenceOf(const std::vector<std::int64_t>& arrivals, double periodMs)
{
    Cadence cadence;
    cadence.requests = int(arrivals.size());
    if (arrivals.size() < 2)
        return cadence;
    std::vector<double> deviations;
    for (std::size_t i = 1; i < arrivals.size(); ++i) {
        const double spacing = double(arrivals[i] - arrivals[i - 1]) / kNsPerMs;
        deviations.push_back(std::abs(spacing - periodMs));
        // A spacing of about two periods is one request missed.
        cadence.missed += std::max(0, int(std::lround(spacing / periodMs)) - 1);
    }
    cadence.meanSpacingMs = double(arrivals.back() - arrivals.front()) / kNsPerMs / double(deviations.size());
    cadence.deviation = spreadOf(deviations);
    return cadence;
}

Spread latencyOf(const std::vector<std::int64_t>& repliesWritten, const std::vector<std::int64_t>& handled)
{
    std::vector<double> latencies;
    for (const std::int64_t at : handled) {
        // repliesWritten must be ascending for upper_bound; a handling before the first reply is
        // skipped.
        const auto after = std::upper_bound(repliesWritten.begin(), repliesWritten.end(), at);
        if (after != repliesWritten.begin())
            latencies.push_back(double(at - *std::prev(after)) / kNsPerMs);
    }
    return spreadOf(latencies);
}

Spread delaysOf(const std::vector<std::int64_t>& earlier, const std::vector<std::int64_t>& later)
{
    std::vector<double> delays;
    for (std::size_t i = 0; i < std::min(earlier.size(), later.size()); ++i)
        delays.push_back(double(later[i] - earlier[i]) / kNsPerMs);
    return spreadOf(delays);
}
