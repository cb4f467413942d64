#pragma once

#include "device/answer_values.h"
#include "protocol/register_numbers.h"

#include <QtGlobal>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

// The six values of one sample, kept as floats to halve the memory of a
// long history; NaN where the sample has no value.
using TrendValues = std::array<float, kMeasurementCount>;

// The physical values of the measurements an answer carried, NaN for the others.
TrendValues trendValuesOf(const MeasurementValues& measurements);

// The lowest, highest, first and last value of each series over a run of
// samples; first and last are NaN where that sample is a gap.
struct SeriesExtent {
    float min = 0;
    float max = 0;
    float first = 0;
    float last = 0;
    bool hasValue = false;  // min and max hold something
};

// The samples that fall into one pixel column, summed up.
struct TrendColumn {
    int count = 0;
    std::array<SeriesExtent, kMeasurementCount> series{};
};

// The trend's samples, oldest first: a time and the six values, NaN for a
// value the reply did not carry and for all six where replies were missing
// (a gap: no line is drawn across it). Samples are kept in chunks of 4096
// with a summary per block of 64 and per chunk, so that summing up a span
// into pixel columns visits at most a few blocks' samples per column however
// long the history is. The oldest chunk is dropped once the rest holds
// `capacity` samples, so memory has a ceiling.
class TrendHistory {
public:
    static constexpr qint64 kCapacity = 24 * 3600 * 20;  // a day of polling at 50 ms
    static constexpr int kBlockSamples = 64;
    static constexpr int kChunkBlocks = 64;
    static constexpr int kChunkSamples = kBlockSamples * kChunkBlocks;

    explicit TrendHistory(qint64 capacity = kCapacity);
    ~TrendHistory();

    // Times never go back: an earlier time (the clock set back) is taken as the last one.
    void append(qint64 time, const TrendValues& values);
    void appendGap(qint64 time);

    qint64 size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    qint64 timeAt(qint64 index) const;
    const TrendValues& valuesAt(qint64 index) const;
    // The sample closest in time, none while empty.
    std::optional<qint64> nearest(qint64 time) const;

    // The samples of [from, to) summed up into `width` equal columns.
    std::vector<TrendColumn> columns(qint64 from, qint64 to, int width) const;

    // Bytes held by the samples and their summaries.
    qint64 memoryBytes() const;

private:
    struct Summary;
    struct Chunk;
    qint64 lastTime() const;
    // Index of the first sample at or after `time`.
    qint64 lowerBound(qint64 time) const;

    qint64 m_capacity;
    std::deque<std::unique_ptr<Chunk>> m_chunks;
    qint64 m_size = 0;
};
