// watch's absolute cadence: which reading comes next, and which were missed.
#include "cli/watch_cadence.h"

#include <QTest>

class TestWatchCadence : public QObject {
    Q_OBJECT

private slots:
    void nextReading_data();
    void nextReading();
    void noDrift();
};

void TestWatchCadence::nextReading_data()
{
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("finishedAfterMs");  // since the start, period 50 ms
    QTest::addColumn<int>("next");
    QTest::addColumn<int>("missed");

    // Slot n is due at n times 50 ms from the start; next is the first slot after done that is no
    // more than half a period overdue, and missed counts the slots skipped between them.
    QTest::newRow("quick reading: wait for the next time") << 0 << 3 << 1 << 0;
    QTest::newRow("finished just at the next time") << 0 << 50 << 1 << 0;
    QTest::newRow("a little late: the next still goes") << 0 << 70 << 1 << 0;
    // 76 is 26 ms past slot 1's 50 ms, beyond half of 50, so slot 1 is dropped and slot 2 at 100
    // ms comes next; 70 was only 20 ms late.
    QTest::newRow("more than half a period late: missed") << 0 << 76 << 2 << 1;
    // Slots 5 and 6 fell due at 250 and 300 ms; slot 7 at 350 ms is only 10 ms overdue, so it
    // still goes.
    QTest::newRow("three periods of timeouts") << 4 << 360 << 7 << 2;
    QTest::newRow("finished far past its own time") << 10 << 1000 << 20 << 9;
}

void TestWatchCadence::nextReading()
{
    QFETCH(int, done);
    QFETCH(int, finishedAfterMs);
    QFETCH(int, next);
    QFETCH(int, missed);
    using namespace std::chrono;
    const NextSlot slot = nextSlot(done, milliseconds{finishedAfterMs}, milliseconds{50});
    QCOMPARE(int(slot.slot), next);
    QCOMPARE(int(slot.missed), missed);
}

// Readings that each take most of their period never push the later ones back.
void TestWatchCadence::noDrift()
{
    using namespace std::chrono;
    std::int64_t slot = 0;
    for (int reading = 0; reading < 1000; ++reading) {
        // Finishing at 50 * slot + 49 leaves 1 ms before the next slot is due, so each step
        // advances by exactly one with nothing missed.
        const NextSlot next = nextSlot(slot, milliseconds{50 * slot + 49}, milliseconds{50});
        QCOMPARE(next.missed, std::int64_t{0});
        slot = next.slot;
    }
    QCOMPARE(slot, std::int64_t{1000});
}

QTEST_APPLESS_MAIN(TestWatchCadence)
#include "tst_watch_cadence.moc"
