// The trend's store and window: replies into the right series, gaps where
// replies were missing, spans, the ceiling on samples, columns that match
// the samples in them, and the CSV export.
#include "device/sensor_operations.h"
#include "support/reply_bytes.h"
#include "ui/save_as.h"
#include "ui/trend_chart.h"
#include "ui/trend_history.h"
#include "ui/trend_window.h"
#include "ui/watch_feed.h"

#include <QBuffer>
#include <QLabel>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// Checks the trend. TrendWindow, fed by a WatchFeed, stores the fields of each measurement reply
// as one sample in TrendHistory, and a missing or undecodable reply as a gap of NaN values.
// TrendHistory then sums its samples into columns for drawing. ClockedFeed sends the six-register
// read at a time the test sets and reports a reply only when one is given. Other tests drive
// TrendHistory directly: column bounds, the ranges spanRange gives, a comparison with a plain
// scan, and the ceiling on samples. The last tests check the exact CSV text, its bounds, and
// saveTo's status messages.
constexpr qint64 kStart = 1'700'000'000'000;  // 2023-11-14T22:13:20Z
// A quiet NaN marks a series with no value, both in the expected lists and in gaps.
const float kNone = std::numeric_limits<float>::quiet_NaN();

// Gives six consecutive values starting at first, one per series, so a sample's first series tells
// which sample it is.
TrendValues values(float first)
{
    return {first, first + 1, first + 2, first + 3, first + 4, first + 5};
}

LastRequest measurementQuery(std::uint8_t start, std::uint8_t count)
{
    const SensorRequest request = measurementRead(1, kReadHoldingRegisters, start, count);
    return {request.kind, std::int16_t(*request.firstRegister), 0, request.frame};
}

// A feed whose clock the test sets.
struct ClockedFeed {
    qint64 now = kStart;
    WatchFeed feed{[this] { return now; }};

    void poll(qint64 at, const QByteArray& reply)
    {
        const LastRequest request = measurementQuery(0, 6);
        now = at;
        feed.reportSent(request);
        // An empty reply leaves only the sent entry, which the trend is expected to record as a
        // gap at that time.
        if (!reply.isEmpty())
            feed.reportReceived(reply, request, replyMeaning(reply, request));
    }
};

// Two NaNs count as the same here, which == alone never gives.
bool same(float a, float b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

}  // namespace

class TrendTest : public QObject {
    Q_OBJECT
private slots:
    void repliesReachTheirSeries_data();
    void repliesReachTheirSeries();
    void missingRepliesLeaveGaps();
    void gapBreaksTheLineInItsColumn();
    void spans_data();
    void spans();
    void columnsSumUpTheirSamples();
    void samplesHaveACeiling();
    void csvExport();
    void exportSaysWhyItFailed();
    void recordsFromTheStart();

private:
    QTemporaryDir m_folder;
};

void TrendTest::repliesReachTheirSeries_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QList<float>>("expected");

    QTest::newRow("six from register 0") << 0 << blockReply({2534, 4512, 100, 1013, 250, 3599})
                                         << QList<float>{25.34f, 45.12f, 1000, 1013, 2.5f, 359.9f};
    // The window shows a reply's registers from its first field whatever
    // register the read started at, and the trend follows the fields.
    QTest::newRow("two from register 2") << 2 << blockReply({100, 1013})
                                         << QList<float>{1.0f, 10.13f, kNone, kNone, kNone, kNone};
    // Seven registers for six series: the seventh is expected to be dropped. Each field keeps its
    // own scale, so 1 becomes 0.01 in the first series and 3 becomes 30 in the third.
    QTest::newRow("seven from register 0") << 0 << blockReply({1, 2, 3, 4, 5, 6, 10000})
                                           << QList<float>{0.01f, 0.02f, 30, 4, 0.05f, 0.6f};
}

void TrendTest::repliesReachTheirSeries()
{
    QFETCH(int, start);
    QFETCH(QByteArray, reply);
    QFETCH(QList<float>, expected);

    // A block reply is 5 bytes plus two per register, so this recovers the register count: 17
    // bytes give (17 - 5) / 2 = 6.
    const auto count = std::uint8_t((reply.size() - 5) / 2);
    const LastRequest request = measurementQuery(std::uint8_t(start), count);
    // The window exists before anything is sent, so this checks samples that arrive while it is
    // open.
    WatchFeed feed;
    TrendWindow window(feed, m_folder.filePath(QStringLiteral("windows.ini")));
    feed.reportSent(request);
    feed.reportReceived(reply, request, replyMeaning(reply, request));

    QCOMPARE(window.history().size(), 1);
    const TrendValues& got = window.history().valuesAt(0);
    for (std::size_t s = 0; s < got.size(); ++s)
        QVERIFY2(same(got[s], expected[qsizetype(s)]), qPrintable(QStringLiteral("series %1").arg(s)));
}

void TrendTest::missingRepliesLeaveGaps()
{
    ClockedFeed clocked;
    TrendWindow window(clocked.feed, m_folder.filePath(QStringLiteral("windows.ini")));
    const QByteArray reply = blockReply({2534, 4512, 100, 1013, 250, 3599});
    clocked.poll(kStart, reply);
    clocked.poll(kStart + 50, {});  // no reply
    clocked.poll(kStart + 100, {});  // none again
    clocked.poll(kStart + 150, reply);
    // Nine bytes of a 17-byte reply decode nothing, and that sample is a gap just like a poll with
    // no reply.
    clocked.poll(kStart + 200, reply.left(9));  // cut short: nothing decoded
    clocked.poll(kStart + 250, reply);

    const TrendHistory& h = window.history();
    QCOMPARE(h.size(), 6);
    const QList<qint64> times{kStart, kStart + 50, kStart + 100, kStart + 150, kStart + 200, kStart + 250};
    // A gap keeps its poll time and only its values are NaN, so the time and the gap are checked
    // at the same index.
    const QList<bool> gaps{false, true, true, false, true, false};
    for (qint64 i = 0; i < h.size(); ++i) {
        QCOMPARE(h.timeAt(i), times[i]);
        QCOMPARE(std::isnan(h.valuesAt(i)[0]), gaps[i]);
    }
}

void TrendTest::gapBreaksTheLineInItsColumn()
{
    // Ten columns of 100 ms: a sample in 0, a gap in 1, a sample in 2.
    TrendHistory h;
    h.append(kStart + 10, values(1));
    h.appendGap(kStart + 110);
    h.append(kStart + 210, values(3));
    // From kStart to kStart + 1000 in 10 columns, each column spans 100 ms, so the samples at +10,
    // +110 and +210 land in columns 0, 1 and 2.
    const std::vector<TrendColumn> columns = h.columns(kStart, kStart + 1000, 10);
    QCOMPARE(columns[0].count, 1);
    QCOMPARE(columns[1].count, 1);
    // The gap counts as a sample in its column but gives no value, and its first and last are NaN,
    // which marks where the line breaks.
    QVERIFY(!columns[1].series[0].hasValue);
    QVERIFY(std::isnan(columns[1].series[0].first));
    QVERIFY(std::isnan(columns[1].series[0].last));
    QCOMPARE(columns[2].series[0].first, 3.0f);

    // One column over all three: the line stops at the gap, then goes on.
    const TrendColumn whole = h.columns(kStart, kStart + 1000, 1).front();
    QCOMPARE(whole.count, 3);
    // min and max skip the gap's NaN, so they span only the real values 1 and 3.
    QCOMPARE(whole.series[0].min, 1.0f);
    QCOMPARE(whole.series[0].max, 3.0f);
}

void TrendTest::spans_data()
{
    QTest::addColumn<TrendSpan>("span");
    QTest::addColumn<qint64>("from");

    // end is ten hours after kStart, longer than any fixed span, so each fixed span starts at end
    // minus its length, while Everything starts at kStart, the third argument of spanRange.
    const qint64 end = kStart + 10 * 3600 * 1000LL;
    QTest::newRow("1 minute") << TrendSpan::OneMinute << end - 60'000;
    QTest::newRow("10 minutes") << TrendSpan::TenMinutes << end - 600'000;
    QTest::newRow("1 hour") << TrendSpan::OneHour << end - 3'600'000;
    QTest::newRow("everything") << TrendSpan::Everything << kStart;
}

void TrendTest::spans()
{
    QFETCH(TrendSpan, span);
    QFETCH(qint64, from);

    const qint64 end = kStart + 10 * 3600 * 1000LL;
    QCOMPARE(spanRange(span, end, kStart), (TimeRange{from, end}));

    // A sample just before the span's start is left out; one at its start counts.
    TrendHistory h;
    // Samples at from - 1 and at end fall outside the range, while those at from and end - 1 fall
    // inside. The range includes its start and excludes its end, so exactly 2 are counted.
    h.append(from - 1, values(1));
    h.append(from, values(2));
    h.append(end - 1, values(3));
    h.append(end, values(4));
    int counted = 0;
    for (const TrendColumn& column : h.columns(from, end, 100))
        counted += column.count;
    QCOMPARE(counted, 2);
}

void TrendTest::columnsSumUpTheirSamples()
{
    // Against a plain scan, over ranges that cut blocks and chunks anywhere.
    QRandomGenerator random(26);
    TrendHistory h;
    std::vector<std::pair<qint64, float>> samples;
    qint64 time = kStart;
    // Over three chunks of samples, so the random ranges cross chunk boundaries.
    for (int i = 0; i < 3 * TrendHistory::kChunkSamples + 100; ++i) {
        time += 40 + random.bounded(20);
        // Every 997th value is NaN, starting with the first, putting gaps among the samples.
        const float value = i % 997 == 0 ? kNone : float(random.bounded(1000));
        TrendValues v;
        v.fill(value);
        h.append(time, v);
        samples.emplace_back(time, value);
    }
    for (int round = 0; round < 20; ++round) {
        const qint64 from = kStart + random.bounded(qint64(time - kStart));
        // to may run up to 1000 ms past the last sample, so ranges that end after the data are
        // covered too.
        const qint64 to = from + 1 + random.bounded(qint64(time - from + 1000));
        const int width = 1 + random.bounded(700);
        const std::vector<TrendColumn> columns = h.columns(from, to, width);
        std::vector<TrendColumn> expected(static_cast<std::size_t>(width));
        for (const auto& [t, value] : samples) {
            if (t < from || t >= to)
                continue;
            // The column is the sample's offset times width over the range length, floored by
            // integer division. With from 0, to 1000 and width 10, a sample at 250 goes to column
            // 2. Since t < to, the index stays below width.
            TrendColumn& c = expected[std::size_t((t - from) * width / (to - from))];
            SeriesExtent& e = c.series[0];
            // first and last take every sample, NaN included, while min, max and hasValue take
            // only real values, the same rule the gap test checks.
            if (c.count++ == 0)
                e.first = value;
            e.last = value;
            if (!std::isnan(value)) {
                e.min = e.hasValue ? std::min(e.min, value) : value;
                e.max = e.hasValue ? std::max(e.max, value) : value;
                e.hasValue = true;
            }
        }
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const SeriesExtent& got = columns[c].series[0];
            const SeriesExtent& want = expected[c].series[0];
            QCOMPARE(columns[c].count, expected[c].count);
            QCOMPARE(got.hasValue, want.hasValue);
            if (want.hasValue) {
                QCOMPARE(got.min, want.min);
                QCOMPARE(got.max, want.max);
            }
            // first and last are compared only in columns that hold samples.
            if (want.hasValue || expected[c].count > 0) {
                QVERIFY(same(got.first, want.first));
                QVERIFY(same(got.last, want.last));
            }
        }
    }
}

void TrendTest::samplesHaveACeiling()
{
    const qint64 capacity = 10'000;
    TrendHistory h(capacity);
    const qint64 appended = 5 * capacity;
    for (qint64 i = 0; i < appended; ++i)
        h.append(kStart + 50 * i, values(float(i)));
    // The size may exceed the capacity by less than kChunkSamples, but it never drops below the
    // capacity.
    QVERIFY(h.size() >= capacity);
    QVERIFY(h.size() < capacity + TrendHistory::kChunkSamples);
    QCOMPARE(h.timeAt(h.size() - 1), kStart + 50 * (appended - 1));
    // Each sample's first value is its index, so the oldest one kept holds the number dropped,
    // appended - size.
    QCOMPARE(h.valuesAt(0)[0], float(appended - h.size()));

    // A day at 50 ms fits the ceiling the window is built with.
    QCOMPARE(TrendHistory::kCapacity, 24 * 3600 * 1000 / 50);
}

void TrendTest::csvExport()
{
    ClockedFeed clocked;
    TrendWindow window(clocked.feed, m_folder.filePath(QStringLiteral("windows.ini")));
    clocked.poll(kStart, blockReply({2534, 4512, 100, 1013, 250, 3599}));
    // The poll without a reply becomes a row with its time and six empty fields.
    clocked.poll(kStart + 50, {});
    clocked.poll(kStart + 100, blockReply({2530, 4500, 0, 1012, 0, 0}));
    // The clock moves on before the export, which is bounded by the span shown and ends at now.
    clocked.now = kStart + 1000;

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    window.writeCsv(out);
    QCOMPARE(QString::fromUtf8(out.data()),
             QStringLiteral("time,temperature,humidity,illuminance,pressure,wind_speed,wind_direction\n"
                            "2023-11-14T22:13:20.000Z,25.34,45.12,1000,1013,2.50,359.9\n"
                            "2023-11-14T22:13:20.050Z,,,,,,\n"
                            "2023-11-14T22:13:20.100Z,25.30,45.00,0,1012,0.00,0.0\n"));

    // The span shown bounds the export: a minute on, nothing is left in 1 minute.
    clocked.now = kStart + 61'000;
    window.setSpan(TrendSpan::OneMinute);
    QBuffer later;
    later.open(QIODevice::WriteOnly);
    window.writeCsv(later);
    // Only the header's line ending remains, since every sample is more than a minute old.
    QCOMPARE(later.data().count('\n'), 1);
}

void TrendTest::exportSaysWhyItFailed()
{
    WatchFeed feed;
    TrendWindow window(feed, m_folder.filePath(QStringLiteral("windows.ini")));
    QLabel status;
    // saveTo takes the writer as a FileWriter, so exportCsv is wrapped in a lambda over the
    // window.
    const FileWriter exportCsv = [&](const QString& path) { return window.exportCsv(path); };

    // The subfolder does not exist, so this write is expected to fail, and the status must give
    // the path followed by a reason after the colon.
    const QString nowhere = m_folder.filePath(QStringLiteral("missing/趋势.csv"));
    saveTo(&status, nowhere, exportCsv);
    const QString said = QStringLiteral("无法写入 %1：").arg(nowhere);
    QVERIFY2(status.text().startsWith(said) && status.text().size() > said.size(), qPrintable(status.text()));

    const QString somewhere = m_folder.filePath(QStringLiteral("趋势.csv"));
    saveTo(&status, somewhere, exportCsv);
    QCOMPARE(status.text(), QStringLiteral("已保存到 %1").arg(somewhere));
    QVERIFY(QFile::exists(somewhere));
}

// The feed keeps the samples from its start: a trend opened later shows them,
// and "everything" begins where the feed began.
void TrendTest::recordsFromTheStart()
{
    ClockedFeed clocked;
    clocked.poll(kStart + 1000, blockReply({2534, 4512, 100, 1013, 250, 3599}));
    clocked.poll(kStart + 2000, blockReply({2535, 4512, 100, 1013, 250, 3599}));
    // The window is built a minute after both samples yet holds both, and Everything runs from
    // kStart, where the feed's clock began, to now.
    clocked.now = kStart + 60'000;
    TrendWindow window(clocked.feed, m_folder.filePath(QStringLiteral("windows.ini")));
    QCOMPARE(window.history().size(), 2);
    QCOMPARE(window.history().valuesAt(1)[0], 25.35f);
    window.setSpan(TrendSpan::Everything);
    QCOMPARE(window.shownRange(), (TimeRange{kStart, kStart + 60'000}));
}

QTEST_MAIN(TrendTest)
#include "tst_trend.moc"
