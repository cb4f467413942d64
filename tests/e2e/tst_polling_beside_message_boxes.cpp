// Polling at the shortest period against the virtual sensor while a message
// box is on screen: the box of another button leaves polling running; the box
// of a tick holds the next ticks back, so that its boxes never stack.
#include "app/frm_main.h"
#include "link/qt_comm_control.h"
#include "support/other_buttons_boxes.h"
#include "support/ui_actions.h"
#include "support/virtual_sensor_process.h"
#include "support/window_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSignalSpy>
#include <QTest>

namespace {

constexpr int kWaitMs = 20000;
constexpr int kTicksWhileOnScreen = 5;

// The sensor logs each request it receives; started before the window so
// that start-up finds its port.
struct RunningSensor {
    RunningSensor() : sensor({"--verbose", "--values", "2534,4512,100,101,250,3599"}) { started = sensor.start(); }

    VirtualSensorProcess sensor;
    bool started = false;
};

struct Bench : RunningSensor, BasicWindowFixture<QtCommControl> {
    void startPolling()
    {
        c().txtTimerSet->setText("50");
        click(c().cmdOneM);
    }
};

// What polling has done so far: the sends counted in the window, the
// requests the sensor logged, the replies the window took in.
struct Progress {
    int sent = 0;
    int logged = 0;
    int events = 0;

    bool allAhead(const Progress& before, int by) const
    {
        return sent >= before.sent + by && logged >= before.logged + by && events >= before.events + by;
    }
};

}  // namespace

class PollingBesideMessageBoxesTest : public QObject {
    Q_OBJECT
private slots:
    void otherBoxesLeavePollingRunning_data();
    void otherBoxesLeavePollingRunning();
    void aTicksBoxDoesNotStack();
};

void PollingBesideMessageBoxesTest::otherBoxesLeavePollingRunning_data()
{
    addBoxesOfOtherButtons();
}

void PollingBesideMessageBoxesTest::otherBoxesLeavePollingRunning()
{
    QFETCH(QString, button);
    QFETCH(QString, newAddress);
    QFETCH(QString, message);
    Bench bench;
    QVERIFY(bench.started);
    bench.c().txtSetID[1]->setText(newAddress);
    const auto progress = [&] {
        return Progress{bench.c().lblCounter->text().toInt(), bench.sensor.requestsLogged(),
                        int(bench.window->eventCount())};
    };
    Progress atOpen, atClose;
    bench.boxes.whileShown = [&] {
        atOpen = progress();
        (void)QTest::qWaitFor([&] { return progress().allAhead(atOpen, kTicksWhileOnScreen); }, kWaitMs);
        atClose = progress();
    };

    bench.startPolling();
    click(bench.window->findChild<QPushButton*>(button));
    click(bench.c().cmdStopOnce);

    QCOMPARE(bench.boxes.texts(), QStringList{message});
    QVERIFY2(atClose.allAhead(atOpen, kTicksWhileOnScreen),
             qPrintable(QStringLiteral("while on screen: sends %1 to %2, logged %3 to %4, replies %5 to %6")
                            .arg(atOpen.sent).arg(atClose.sent).arg(atOpen.logged).arg(atClose.logged)
                            .arg(atOpen.events).arg(atClose.events)));
    QCOMPARE(bench.c().txtValue[0]->text(), QStringLiteral("25.34"));
}

// The port closes under a running timer: the tick that finds it so opens
// one box, and no box follows while it stays on screen for several periods.
void PollingBesideMessageBoxesTest::aTicksBoxDoesNotStack()
{
    Bench bench;
    QVERIFY(bench.started);
    QTimer period;
    period.setInterval(50);
    QSignalSpy periods(&period, &QTimer::timeout);
    QString counterAtOpen, counterAtClose;
    bench.boxes.whileShown = [&] {
        counterAtOpen = bench.c().lblCounter->text();
        period.start();
        (void)QTest::qWaitFor([&] { return periods.size() >= kTicksWhileOnScreen; }, kWaitMs);
        period.stop();
        counterAtClose = bench.c().lblCounter->text();
    };

    bench.startPolling();
    QTRY_VERIFY_WITH_TIMEOUT(bench.window->eventCount() > 1, kWaitMs);
    bench.port.setPortOpen(false);
    QTRY_VERIFY_WITH_TIMEOUT(!bench.boxes.shown.isEmpty(), kWaitMs);
    click(bench.c().cmdStopOnce);

    QVERIFY(periods.size() >= kTicksWhileOnScreen);
    QCOMPARE(bench.boxes.texts(), QStringList{"打开串口出错，请确定串口是否已被占用"});
    QCOMPARE(counterAtClose, counterAtOpen);
    QVERIFY(!bench.window->portReady());
}

QTEST_MAIN(PollingBesideMessageBoxesTest)
#include "tst_polling_beside_message_boxes.moc"
