// A line that misbehaves: the device vanishes while it is polled, and replies
// come with noise ahead, cut short, in pieces, late or not at all. The real
// window and port against the virtual sensor, whose values are fixed: no value
// box may ever show anything else.
#include "faults/sensor_bench.h"
#include "support/field_watch.h"
#include "support/ui_actions.h"
#include "ui/lamps.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

using namespace faults;

namespace {

const QString kPortNotOpen = QStringLiteral("打开串口出错，请确定串口是否已被占用");
const QString kMeasurementRequest = QStringLiteral("01 03 00 00 00 06 C5 C8 ");

void startPolling(SensorBench& bench)
{
    bench.c().txtTimerSet->setText(QStringLiteral("50"));
    click(bench.c().cmdOneM);
}

int pollCounter(const SensorBench& bench)
{
    return bench.c().lblCounter->text().toInt();
}

}  // namespace

class LineFaultsTest : public QObject {
    Q_OBJECT
private slots:
    void deviceVanishesWhilePolling();
    void faultyReplies_data();
    void faultyReplies();
};

void LineFaultsTest::deviceVanishesWhilePolling()
{
    SensorBench bench;
    QVERIFY(bench.start());
    FieldWatch watch(*bench.window, bench.port, heldBySensor(kHeldTexts));
    QList<int> events;
    connect(&bench.port, &CommControl::OnComm, bench.window.get(),
            [&events, &bench] { events << bench.port.CommEvent(); });

    startPolling(bench);
    QTRY_VERIFY_WITH_TIMEOUT(bench.window->eventCount() >= 6, 4 * kReplyWaitMs);

    // The pseudo-terminal closes with the sensor: the port reports it once and closes.
    bench.sensor->stop();
    QTRY_VERIFY_WITH_TIMEOUT(!bench.port.PortOpen(), kReplyWaitMs);
    QCOMPARE(events.count(CommControl::kEventPortError), 1);
    QCOMPARE(bench.window->eventCount(), 1 + events.size());

    // The next tick finds the port closed and says so, once; later ticks send nothing.
    QTRY_COMPARE_WITH_TIMEOUT(bench.boxes.texts(), QStringList{kPortNotOpen}, kReplyWaitMs);
    QVERIFY(!bench.window->portReady());
    QCOMPARE(frontLamp(bench.c()), bench.c().imgNotConnected);
    const int counter = pollCounter(bench);
    const qint32 eventsWhileClosed = bench.window->eventCount();
    QSignalSpy ticks(&bench.window->timer2(), &QTimer::timeout);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 5, kReplyWaitMs);
    QCOMPARE(pollCounter(bench), counter);
    QCOMPARE(bench.boxes.shown.size(), 1);
    QCOMPARE(bench.window->eventCount(), eventsWhileClosed);

    // Plugged in again and picked from the list: the running timer sends again.
    bench.c().txtValue[0]->setText(QStringLiteral("?"));
    QVERIFY(bench.sensor->start());
    bench.pickPort(kCom4Entry);
    QVERIFY(bench.port.PortOpen());
    QVERIFY(bench.window->portReady());
    QTRY_COMPARE_WITH_TIMEOUT(bench.c().txtValue[0]->text(), kFirstValue, kReplyWaitMs);
    click(bench.c().cmdStopOnce);
    QVERIFY(pollCounter(bench) > counter);
    QVERIFY(bench.window->eventCount() > eventsWhileClosed);
    QCOMPARE(bench.boxes.shown.size(), 1);
    QVERIFY2(watch.complaints().isEmpty(), qPrintable(watch.complaints().join(QLatin1Char('\n'))));
}

void LineFaultsTest::faultyReplies_data()
{
    QTest::addColumn<QStringList>("fault");
    QTest::addColumn<int>("shownBytes");   // what a query shows in txtState; 0 nothing, -1 any count
    QTest::addColumn<int>("leftWaiting");  // bytes buffered below the receive threshold
    QTest::addColumn<bool>("sameSensorAnswers");
    // The query goes to the same faulty sensor, restarted: the last polled
    // reply may still be on its way, and a piece of it landing after the
    // query would be shown with the query's reply.
    QTest::addColumn<bool>("freshLineForQuery");

    QTest::newRow("5 noise bytes ahead: 22 bytes shown")
        << QStringList{"--noise", "5"} << 22 << 0 << false << true;
    // Noise alone reaches the threshold of 17: it may be shown on its own,
    // and the reply after it in a second event.
    QTest::newRow("40 noise bytes ahead: noise raises its own event")
        << QStringList{"--noise", "40"} << -1 << 0 << false << false;
    QTest::newRow("reply cut to 9 bytes: nothing shown")
        << QStringList{"--truncate", "9"} << 0 << 9 << false << true;
    QTest::newRow("reply in two pieces: shown whole") << QStringList{"--split"} << 17 << 0 << true << true;
    // Late replies to the polls are the same 17 bytes as the query's.
    QTest::newRow("reply 500 ms late, polled every 50 ms") << QStringList{"--delay", "500"} << 17 << 0 << true << false;
    QTest::newRow("no reply at all") << QStringList{"--silent"} << 0 << 0 << false << false;
}

void LineFaultsTest::faultyReplies()
{
    QFETCH(QStringList, fault);
    QFETCH(int, shownBytes);
    QFETCH(int, leftWaiting);
    QFETCH(bool, sameSensorAnswers);
    QFETCH(bool, freshLineForQuery);
    SensorBench bench;
    QVERIFY(bench.start(kSensorValues + fault));
    FieldWatch watch(*bench.window, bench.port, heldBySensor(kHeldTexts));

    // Polling: every tick sends, whatever came back for the one before.
    QSignalSpy ticks(&bench.window->timer2(), &QTimer::timeout);
    startPolling(bench);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 20, 4 * kReplyWaitMs);
    click(bench.c().cmdStopOnce);
    QCOMPARE(pollCounter(bench), 1 + ticks.count());
    QVERIFY(bench.boxes.shown.isEmpty());
    if (shownBytes != 0)
        QTRY_VERIFY_WITH_TIMEOUT(bench.window->eventCount() > 1, kReplyWaitMs);
    else
        QCOMPARE(bench.window->eventCount(), 1);

    // One query: the window shows what came, by the rules of the receive threshold.
    if (freshLineForQuery) {
        QVERIFY(bench.replaceSensor(kSensorValues + fault));
        bench.pickPort(kCom4Entry);
        QVERIFY(bench.port.PortOpen());
    }
    const qint32 eventsBefore = bench.window->eventCount();
    bench.c().txtValue[0]->setText(QStringLiteral("?"));
    click(bench.c().comDoOnce);
    QCOMPARE(bench.c().txtCommand->text(), kMeasurementRequest);
    const QPlainTextEdit* shown = bench.c().txtState;
    if (shownBytes > 0) {
        QTRY_VERIFY_WITH_TIMEOUT(shown->toPlainText().endsWith(kWholeReply), kReplyWaitMs);
        QCOMPARE(shown->toPlainText().size(), 3 * shownBytes);
        QCOMPARE(frontLamp(bench.c()), bench.c().imgConnected);
        // Whatever came ahead of it, the reply itself is decoded.
        QCOMPARE(bench.c().txtValue[0]->text(), kFirstValue);
    } else if (shownBytes < 0) {
        // Noise alone reaches the threshold, and bytes that arrive after an
        // event has read the buffer are dropped with it, so how much of the
        // reply is shown depends on how the bytes happen to arrive.
        QTRY_VERIFY_WITH_TIMEOUT(bench.window->eventCount() > eventsBefore, kReplyWaitMs);
        QVERIFY(!shown->toPlainText().isEmpty());
        QCOMPARE(frontLamp(bench.c()), bench.c().imgConnected);
    } else {
        if (leftWaiting > 0)
            QTRY_COMPARE_WITH_TIMEOUT(bench.port.InBufferCount(), leftWaiting, kReplyWaitMs);
        QVERIFY(shown->toPlainText().isEmpty());
        QCOMPARE(frontLamp(bench.c()), bench.c().ImgYellow);
    }

    // Nothing is stuck: the next reply of a well-behaved device is shown and decoded.
    if (!sameSensorAnswers) {
        QVERIFY(bench.replaceSensor(kSensorValues));
        bench.pickPort(kCom4Entry);
        QVERIFY(bench.port.PortOpen());
        bench.c().txtValue[0]->setText(QStringLiteral("?"));
        click(bench.c().comDoOnce);
    }
    QTRY_COMPARE_WITH_TIMEOUT(bench.c().txtValue[0]->text(), kFirstValue, kReplyWaitMs);
    QCOMPARE(shown->toPlainText(), kWholeReply);
    QVERIFY(bench.window->eventCount() > eventsBefore);
    QVERIFY(bench.boxes.shown.isEmpty());
    QVERIFY2(watch.complaints().isEmpty(), qPrintable(watch.complaints().join(QLatin1Char('\n'))));
}

QTEST_MAIN(LineFaultsTest)
#include "tst_line_faults.moc"
