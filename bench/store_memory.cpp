/*
 * Fills a trend history and then a watch feed to capacity, and reports how much more heap each
 * holds than before it was made.
 */
#include "store_memory.h"

#include "device/sensor_operations.h"
#include "ui/trend_history.h"
#include "ui/watch_feed.h"

#include <QByteArray>

#include <malloc.h>

#include <memory>

namespace {

constexpr double kMb = 1024.0 * 1024.0;
constexpr qint64 kPeriodMs = 50;

// Bytes the heap has handed out, small blocks and mapped ones alike.
double heapBytes()
{
    // uordblks counts bytes in use in the main heap and hblkhd bytes in separately mapped blocks,
    // so large arrays count too.
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

}  // namespace

StoreMemory measureStoreMemory()
{
    StoreMemory result;
    {
        // Each store lives in its own block and is freed at its end, so the second baseline does
        // not include the first store.
        const double before = heapBytes();
        auto trend = std::make_unique<TrendHistory>();
        for (qint64 i = 0; i < TrendHistory::kCapacity; ++i) {
            const auto v = float(i % 1000);
            trend->append(i * kPeriodMs, {v, v, v, v, v, v});
        }
        result.trendSamples = trend->size();
        result.trendMb = (heapBytes() - before) / kMb;
    }
    {
        const double before = heapBytes();
        auto feed = std::make_unique<WatchFeed>([] { return qint64(0); });
        const SensorRequest query = measurementRead(1);
        const LastRequest request{query.kind, 0, 0, query.frame};
        const ReplyMeaning nothing;
        // Half of kCapacity rounds, each adding one request and one 17-byte reply, fill the
        // record: e.g. 100,000 entries from 50,000 rounds.
        for (qint64 i = 0; i < TrafficRecord::kCapacity / 2; ++i) {
            feed->reportSent(request);
            // A reply as the port hands it over: an array of its own.
            QByteArray reply(17, char(i));
            feed->reportReceived(reply, request, nothing);
        }
        result.trafficMb = (heapBytes() - before) / kMb;
    }
    return result;
}
