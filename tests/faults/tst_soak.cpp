// Polling at the shortest period for a long time: the replies are decoded and
// the program's memory stays flat. TV4182E_SOAK_POLLS sets the number of polls
// (10000 by default, about 8.5 minutes).
#include "faults/sensor_bench.h"
#include "support/ui_actions.h"
#include "ui/lamps.h"
#include "ui/trend_history.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>

using namespace faults;

namespace {

constexpr int kDefaultPolls = 10000;
constexpr int kPeriodMs = 50;
constexpr qint64 kMostGrowthKiB = 2048;
constexpr int kMostMissedPerMille = 2;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

int soakPolls()
{
    bool ok = false;
    const int polls = qEnvironmentVariableIntValue("TV4182E_SOAK_POLLS", &ok);
    return ok && polls > 0 ? polls : kDefaultPolls;
}

// Resident set size in KiB ("VmRSS:   12345 kB"), or -1 when unknown.
qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).simplified().split(' ').value(0).toLongLong();
    }
    return -1;
}

}  // namespace

class SoakTest : public QObject {
    Q_OBJECT
private slots:
    void pollsDecodedWithFlatMemory();
};

void SoakTest::pollsDecodedWithFlatMemory()
{
    const int polls = soakPolls();
    const int warmUp = std::max(1, std::min(1000, polls / 10));
    SensorBench bench;
    QVERIFY(bench.start());

    // Runs after the window's own tick handler, which has sent the poll.
    int ticks = 0;
    qint64 warmKiB = -1;
    // The trend keeps every reply's values from the start, as designed, within
    // its own ceiling: what its store holds is no growth of the program's.
    const TrendHistory& trend = bench.window->watchFeed().trend();
    qint64 warmTrendKiB = 0;
    connect(&bench.window->timer2(), &QTimer::timeout, bench.window.get(), [&] {
        ++ticks;
        if (ticks == warmUp) {
            warmKiB = residentKiB();
            warmTrendKiB = trend.memoryBytes() / 1024;
        }
        if (ticks == polls)
            click(bench.c().cmdStopOnce);
    });

    QElapsedTimer clock;
    clock.start();
    bench.c().txtTimerSet->setText(QString::number(kPeriodMs));
    click(bench.c().cmdOneM);
    const int pollingWaitMs = 4 * kPeriodMs * polls;
    QTRY_VERIFY_WITH_TIMEOUT(!bench.window->timer2().isActive(), pollingWaitMs);
    // No tick comes after the last poll to discard its reply, so it always arrives.
    QTRY_COMPARE_WITH_TIMEOUT(frontLamp(bench.c()), bench.c().imgConnected, kReplyWaitMs);
    const qint64 endKiB = residentKiB();
    const qint64 trendGrowthKiB = trend.memoryBytes() / 1024 - warmTrendKiB;
    const int missed = 1 + polls - bench.window->eventCount();

    qInfo("%d polls in %.1f s, %d replies missed their period; VmRSS %lld KiB after %d polls, "
          "%lld KiB at the end (%+lld KiB, of which the trend's samples %+lld KiB)",
          polls, double(clock.elapsed()) / 1000.0, missed, warmKiB, warmUp, endKiB, endKiB - warmKiB,
          trendGrowthKiB);
    QCOMPARE(bench.c().lblCounter->text().toInt(), 1 + polls);
    // One receive event a reply, on top of the 1 that polling starts from. Nothing
    // waits for a reply: on a busy machine a request or its reply may take longer
    // than the period, and then the next poll discards the reply, or two replies
    // arrive as one event. A few in ten thousand do; a fault loses far more.
    QVERIFY2(missed >= 0, "more receive events than replies");
    QVERIFY2(missed <= polls * kMostMissedPerMille / 1000, "replies lost");
    QCOMPARE(bench.c().txtValue[0]->text(), kFirstValue);
    QVERIFY(bench.c().txtState->toPlainText().endsWith(kWholeReply));
    QVERIFY(bench.boxes.shown.isEmpty());
    QVERIFY(warmKiB > 0 && endKiB > 0);
    // AddressSanitizer holds freed memory back in quarantine, so its resident
    // size grows by design; there the leak check at exit stands in.
    if (kAddressSanitizer)
        qInfo("memory bound not checked under AddressSanitizer");
    else
        QVERIFY2(endKiB - warmKiB - trendGrowthKiB < kMostGrowthKiB, "resident memory grew while polling");
}

int main(int argc, char* argv[])
{
    // QtTest stops a test function after five minutes unless told otherwise.
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "1150000");
    QApplication app(argc, argv);
    SoakTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_soak.moc"
