#include "ui/trend_history.h"

#include <algorithm>
#include <cmath>
#include <limits>

struct TrendHistory::Summary {
    qint64 firstTime = 0;
    qint64 lastTime = 0;
    int count = 0;
    std::array<SeriesExtent, kMeasurementCount> series{};

    void add(qint64 time, const TrendValues& values)
    {
        if (count == 0)
            firstTime = time;
        lastTime = time;
        for (std::size_t s = 0; s < series.size(); ++s)
            addValue(series[s], values[s], count == 0);
        ++count;
    }

    static void addValue(SeriesExtent& extent, float value, bool isFirst)
    {
        if (isFirst)
            extent.first = value;
        extent.last = value;
        if (std::isnan(value))
            return;
        extent.min = extent.hasValue ? std::min(extent.min, value) : value;
        extent.max = extent.hasValue ? std::max(extent.max, value) : value;
        extent.hasValue = true;
    }
};

struct TrendHistory::Chunk {
    std::vector<qint64> times;
    std::vector<TrendValues> values;
    std::vector<Summary> blocks;
    Summary whole;

    Chunk()
    {
        times.reserve(kChunkSamples);
        values.reserve(kChunkSamples);
        blocks.reserve(kChunkBlocks);
    }
    bool isFull() const { return int(times.size()) == kChunkSamples; }
};

namespace {

// Adds a run's summary to a column: first values from the run when the
// column had none yet, last values always.
template <class Run>
void merge(TrendColumn& column, const Run& run)
{
    for (std::size_t s = 0; s < column.series.size(); ++s) {
        SeriesExtent& into = column.series[s];
        const SeriesExtent& from = run.series[s];
        if (column.count == 0)
            into.first = from.first;
        into.last = from.last;
        if (from.hasValue) {
            into.min = into.hasValue ? std::min(into.min, from.min) : from.min;
            into.max = into.hasValue ? std::max(into.max, from.max) : from.max;
            into.hasValue = true;
        }
    }
    column.count += run.count;
}

}  // namespace

TrendValues trendValuesOf(const MeasurementValues& measurements)
{
    TrendValues values;
    for (std::size_t s = 0; s < values.size(); ++s)
        values[s] = measurements[s] ? float(measurements[s]->value.number()) : std::numeric_limits<float>::quiet_NaN();
    return values;
}

TrendHistory::TrendHistory(qint64 capacity) : m_capacity(capacity) {}

TrendHistory::~TrendHistory() = default;

qint64 TrendHistory::lastTime() const
{
    return m_chunks.empty() ? std::numeric_limits<qint64>::min() : m_chunks.back()->times.back();
}

void TrendHistory::append(qint64 time, const TrendValues& values)
{
    time = std::max(time, lastTime());
    if (m_chunks.empty() || m_chunks.back()->isFull())
        m_chunks.push_back(std::make_unique<Chunk>());
    Chunk& chunk = *m_chunks.back();
    if (chunk.times.size() % kBlockSamples == 0)
        chunk.blocks.emplace_back();
    chunk.times.push_back(time);
    chunk.values.push_back(values);
    chunk.blocks.back().add(time, values);
    chunk.whole.add(time, values);
    ++m_size;

    if (m_size - qint64(m_chunks.front()->times.size()) >= m_capacity) {
        m_size -= qint64(m_chunks.front()->times.size());
        m_chunks.pop_front();
    }
}

void TrendHistory::appendGap(qint64 time)
{
    TrendValues none;
    none.fill(std::numeric_limits<float>::quiet_NaN());
    append(time, none);
}

qint64 TrendHistory::timeAt(qint64 index) const
{
    return m_chunks[std::size_t(index / kChunkSamples)]->times[std::size_t(index % kChunkSamples)];
}

const TrendValues& TrendHistory::valuesAt(qint64 index) const
{
    return m_chunks[std::size_t(index / kChunkSamples)]->values[std::size_t(index % kChunkSamples)];
}

qint64 TrendHistory::lowerBound(qint64 time) const
{
    // Every chunk but the last is full, so a chunk's place gives its first index.
    const auto chunk = std::lower_bound(m_chunks.begin(), m_chunks.end(), time,
                                        [](const auto& c, qint64 t) { return c->times.back() < t; });
    if (chunk == m_chunks.end())
        return m_size;
    const auto& times = (*chunk)->times;
    return qint64(chunk - m_chunks.begin()) * kChunkSamples
           + (std::lower_bound(times.begin(), times.end(), time) - times.begin());
}

std::optional<qint64> TrendHistory::nearest(qint64 time) const
{
    if (m_size == 0)
        return std::nullopt;
    const qint64 after = lowerBound(time);
    if (after == m_size)
        return m_size - 1;
    if (after == 0 || timeAt(after) - time < time - timeAt(after - 1))
        return after;
    return after - 1;
}

std::vector<TrendColumn> TrendHistory::columns(qint64 from, qint64 to, int width) const
{
    std::vector<TrendColumn> columns(std::size_t(std::max(width, 0)));
    if (width <= 0 || to <= from)
        return columns;
    const auto columnOf = [&](qint64 time) { return int((time - from) * width / (to - from)); };
    const auto within = [&](const Summary& run) {
        return run.firstTime >= from && run.lastTime < to && columnOf(run.firstTime) == columnOf(run.lastTime);
    };

    auto chunk = std::lower_bound(m_chunks.begin(), m_chunks.end(), from,
                                  [](const auto& c, qint64 t) { return c->times.back() < t; });
    for (; chunk != m_chunks.end() && (*chunk)->times.front() < to; ++chunk) {
        const Chunk& c = **chunk;
        if (within(c.whole)) {
            merge(columns[std::size_t(columnOf(c.whole.firstTime))], c.whole);
            continue;
        }
        for (std::size_t b = 0; b < c.blocks.size(); ++b) {
            const Summary& block = c.blocks[b];
            if (block.lastTime < from || block.firstTime >= to)
                continue;
            if (within(block)) {
                merge(columns[std::size_t(columnOf(block.firstTime))], block);
                continue;
            }
            const std::size_t end = std::min(c.times.size(), (b + 1) * kBlockSamples);
            for (std::size_t i = b * kBlockSamples; i < end; ++i) {
                if (c.times[i] < from || c.times[i] >= to)
                    continue;
                Summary one;
                one.add(c.times[i], c.values[i]);
                merge(columns[std::size_t(columnOf(c.times[i]))], one);
            }
        }
    }
    return columns;
}

qint64 TrendHistory::memoryBytes() const
{
    qint64 bytes = 0;
    for (const auto& chunk : m_chunks) {
        bytes += qint64(sizeof(Chunk) + chunk->times.capacity() * sizeof(qint64)
                        + chunk->values.capacity() * sizeof(TrendValues)
                        + chunk->blocks.capacity() * sizeof(Summary));
    }
    return bytes;
}
