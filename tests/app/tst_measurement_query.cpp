// The single measurement query, polling, and the two counters.
#include "support/reply_bytes.h"
#include "support/window_fixture.h"
#include "support/other_buttons_boxes.h"
#include "support/ui_actions.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <utility>

class MeasurementQueryTest : public QObject {
    Q_OBJECT
private slots:
    void registerCountIsTested_data();
    void registerCountIsTested();
    void onlyTheFirstBadFieldIsReported();
    void pollingPeriodIsTested_data();
    void pollingPeriodIsTested();
    void refusedPeriodKeepsRunningTimer();
    void countersRestartWithPolling();
    void tickCountsAndSends();
    void pollCounterWrapsAfter65536();
    void pollingIsSilentWhilePortNotReady();
    void closedPortSilencesPollingUntilReopened();
    void ticksStayQuietWhileATicksBoxIsOnScreen_data();
    void ticksStayQuietWhileATicksBoxIsOnScreen();
    void pollingGoesOnBesideOtherBoxes_data();
    void pollingGoesOnBesideOtherBoxes();
};

void MeasurementQueryTest::registerCountIsTested_data()
{
    QTest::addColumn<bool>("byTick");
    QTest::addColumn<QString>("count");
    // An empty message means one query is sent, and sentCount is the register count found in byte
    // 5 of that frame.
    QTest::addColumn<QString>("message");  // empty: sent
    QTest::addColumn<int>("sentCount");
    const QString range = QStringLiteral("你输入的数据长度格式有误,正确的值应该为1-7!");
    // Each count is tried through a button click and through a timer tick, to show both paths test
    // the count the same way.
    for (const bool byTick : {false, true}) {
        const char* how = byTick ? "tick" : "click";
        QTest::addRow("%s: 7", how) << byTick << "7" << "" << 7;
        QTest::addRow("%s: 1", how) << byTick << "1" << "" << 1;
        // 7.9 is taken and sent as 7, while 0.9 below is refused, so the whole part is what must
        // lie in 1 to 7.
        QTest::addRow("%s: 7.9", how) << byTick << "7.9" << "" << 7;
        QTest::addRow("%s: blanks around 6", how) << byTick << " 6 " << "" << 6;
        QTest::addRow("%s: 8", how) << byTick << "8" << range << 0;
        QTest::addRow("%s: 0", how) << byTick << "0" << range << 0;
        QTest::addRow("%s: -3", how) << byTick << "-3" << range << 0;
        QTest::addRow("%s: 0.9", how) << byTick << "0.9" << range << 0;
    }
    // A tick first puts "1" in place of a count that is not a number.
    QTest::newRow("click: letters") << false << "abc" << "你输入的数据长度格式有误!" << 0;
    QTest::newRow("click: empty") << false << "" << "你输入的数据长度格式有误!" << 0;
    QTest::newRow("tick: letters") << true << "abc" << "" << 1;
    QTest::newRow("tick: empty") << true << "" << "" << 1;
}

void MeasurementQueryTest::registerCountIsTested()
{
    QFETCH(bool, byTick);
    QFETCH(QString, count);
    QFETCH(QString, message);
    QFETCH(int, sentCount);
    WindowFixture f;
    f.c().txtDataLength->setText(count);
    if (byTick)
        f.window->Timer2_Timer();
    else
        click(f.c().comDoOnce);
    if (message.isEmpty()) {
        QVERIFY(f.boxes.shown.isEmpty());
        QCOMPARE(f.port.written.size(), 1);
        QCOMPARE(int(f.port.written[0][5]), sentCount);
        // The expected reply length is twice the count plus 5; a count of 6 gives 17 bytes.
        QCOMPARE(int(f.window->replyLength()), 2 * sentCount + 5);
    } else {
        QCOMPARE(f.boxes.texts(), QStringList{message});
        // Refusals are shown with no icon.
        QCOMPARE(f.boxes.shown[0].icon, MessageBoxes::Icon::None);
        QVERIFY(f.port.written.isEmpty());
        QCOMPARE(int(f.window->cmdType()), 0);
    }
}

void MeasurementQueryTest::onlyTheFirstBadFieldIsReported()
{
    WindowFixture f;
    // All four request boxes are made bad so that only the first one tested, the address, is
    // reported.
    for (QLineEdit* field : {f.c().txtStationID, f.c().txtFunID, f.c().txtDataLength, f.c().txtStartID})
        field->setText("x");
    click(f.c().comDoOnce);
    QCOMPARE(f.boxes.texts(), QStringList{"你输入的设备地址格式有误!"});

    // With address, function and count fixed, the start register box is the only one left bad, so
    // its message comes last and still nothing is sent.
    f.c().txtStationID->setText("1");
    f.c().txtFunID->setText("3");
    f.c().txtDataLength->setText("6");
    click(f.c().comDoOnce);
    QCOMPARE(f.boxes.texts().last(), QStringLiteral("你输入的起始地址格式有误!"));
    QVERIFY(f.port.written.isEmpty());
}

void MeasurementQueryTest::pollingPeriodIsTested_data()
{
    QTest::addColumn<QString>("period");
    // An interval of 0 marks a period that is refused, leaving the timer stopped.
    QTest::addColumn<int>("interval");  // 0: refused
    QTest::addColumn<QString>("message");
    const QString range = QStringLiteral("你输入的定时时长格式有误，应该为数字，值范围为50-60000!");
    const QString notNumber = QStringLiteral("你输入的定时时长格式有误，应该为数字，值范围为100-60000!");
    QTest::newRow("50") << "50" << 50 << "";
    QTest::newRow("60000") << "60000" << 60000 << "";
    // 60000.4 is taken because its whole part is 60000, and it is rounded to 60000.
    QTest::newRow("60000.4") << "60000.4" << 60000 << "";
    // Halves go to the even neighbour: 1000.5 becomes 1000 while 1001.5 becomes 1002.
    QTest::newRow("1000.5 to even 1000") << "1000.5" << 1000 << "";
    QTest::newRow("1001.5 to even 1002") << "1001.5" << 1002 << "";
    QTest::newRow("49") << "49" << 0 << range;
    // 49.9 is refused even though it would round to 50, because the whole part 49 is below the
    // range.
    QTest::newRow("49.9") << "49.9" << 0 << range;
    QTest::newRow("60001") << "60001" << 0 << range;
    QTest::newRow("letters") << "abc" << 0 << notNumber;
    QTest::newRow("empty") << "" << 0 << notNumber;
}

void MeasurementQueryTest::pollingPeriodIsTested()
{
    QFETCH(QString, period);
    QFETCH(int, interval);
    QFETCH(QString, message);
    WindowFixture f;
    QVERIFY(!f.window->timer2().isActive());
    f.c().txtTimerSet->setText(period);
    click(f.c().cmdOneM);
    QCOMPARE(f.window->timer2().isActive(), interval > 0);
    if (interval > 0)
        QCOMPARE(f.window->timer2().interval(), interval);
    QCOMPARE(f.boxes.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    // The counters restart whether or not the period is taken.
    QCOMPARE(f.c().lblCounter->text(), QStringLiteral("1"));
    QCOMPARE(f.c().lblErrCounter->text(), QStringLiteral("1"));
    QVERIFY(f.port.written.isEmpty());
    // The stop button turns the timer off again, and the next row begins from a stopped timer.
    click(f.c().cmdStopOnce);
    QVERIFY(!f.window->timer2().isActive());
}

void MeasurementQueryTest::refusedPeriodKeepsRunningTimer()
{
    WindowFixture f;
    f.c().txtTimerSet->setText("500");
    click(f.c().cmdOneM);
    // A refused period leaves the timer that already runs going at the old 500 ms interval.
    f.c().txtTimerSet->setText("10");
    click(f.c().cmdOneM);
    QVERIFY(f.window->timer2().isActive());
    QCOMPARE(f.window->timer2().interval(), 500);
}

void MeasurementQueryTest::countersRestartWithPolling()
{
    WindowFixture f;
    QCOMPARE(f.c().lblCounter->text(), QStringLiteral("0"));
    QCOMPARE(f.c().lblErrCounter->text(), QStringLiteral("0"));
    click(f.c().cmdOneM);
    f.window->Timer2_Timer();
    f.window->Timer2_Timer();
    // A port error raised while polling adds one to the event counter: 1 after the restart, 2
    // after the error; the two ticks take the send counter from 1 to 3.
    f.port.raise(CommControl::kEventPortError);
    QCOMPARE(f.c().lblCounter->text(), QStringLiteral("3"));
    QCOMPARE(f.c().lblErrCounter->text(), QStringLiteral("2"));

    // Stopping keeps the counts on screen; only a new start resets them, both to 1, and the
    // window's own event count to 1 too.
    click(f.c().cmdStopOnce);
    QCOMPARE(f.c().lblCounter->text(), QStringLiteral("3"));
    QCOMPARE(f.c().lblErrCounter->text(), QStringLiteral("2"));
    click(f.c().cmdOneM);
    QCOMPARE(f.c().lblCounter->text(), QStringLiteral("1"));
    QCOMPARE(f.c().lblErrCounter->text(), QStringLiteral("1"));
    QCOMPARE(f.window->eventCount(), 1);
}

void MeasurementQueryTest::tickCountsAndSends()
{
    WindowFixture f;
    click(f.c().cmdOneM);
    f.window->Timer2_Timer();
    QCOMPARE(f.port.written, QList<QByteArray>{hexBytes("01 03 00 00 00 06 C5 C8")});
    // Starting polling set the counter to 1 and the tick took it to 2.
    QCOMPARE(f.c().lblCounter->text(), QStringLiteral("2"));

    // A rejected query still counts as a polling send.
    f.c().txtStationID->setText("x");
    f.window->Timer2_Timer();
    QCOMPARE(f.c().lblCounter->text(), QStringLiteral("3"));
    QCOMPARE(f.port.written.size(), 1);
}


void MeasurementQueryTest::pollCounterWrapsAfter65536()
{
    WindowFixture f;
    // Without a start click the counter begins at 0, so 65535 ticks show 65535.
    for (int tick = 0; tick < 65535; ++tick)
        f.window->Timer2_Timer();
    QCOMPARE(f.c().lblCounter->text(), QStringLiteral("65535"));
    f.window->Timer2_Timer();
    QCOMPARE(f.c().lblCounter->text(), QStringLiteral("65536"));
    // After 65536 the next tick shows 1, not 0.
    f.window->Timer2_Timer();
    QCOMPARE(f.c().lblCounter->text(), QStringLiteral("1"));
}

void MeasurementQueryTest::pollingIsSilentWhilePortNotReady()
{
    // The fixture's settings name no port that exists, so nothing was opened and the window
    // reports the port not ready.
    WindowFixture f("17,9600\r\n");  // no listed port, so nothing was opened
    QVERIFY(!f.window->portReady());
    click(f.c().cmdOneM);
    // While the port is not ready, ticks neither count nor send nor open a box; the counter keeps
    // the 1 set by the start click and the timer keeps running.
    for (int i = 0; i < 3; ++i)
        f.window->Timer2_Timer();
    QCOMPARE(f.c().lblCounter->text(), QStringLiteral("1"));
    QVERIFY(f.port.written.isEmpty());
    QVERIFY(f.boxes.shown.isEmpty());
    QVERIFY(f.window->timer2().isActive());
}

void MeasurementQueryTest::closedPortSilencesPollingUntilReopened()
{
    WindowFixture f;
    click(f.c().cmdOneM);
    f.port.setPortOpen(false);
    // The first tick after the port closes counts, shows the port box and marks the port not
    // ready; the second is silent, so only one box and a count of 2.
    f.window->Timer2_Timer();
    f.window->Timer2_Timer();
    QCOMPARE(f.boxes.texts(), QStringList{"打开串口出错，请确定串口是否已被占用"});
    QVERIFY(!f.window->portReady());
    QCOMPARE(f.c().lblCounter->text(), QStringLiteral("2"));

    // Picking a port from the list reopens it, after which the next tick counts and sends again.
    emit f.c().Combo1->activated(3);  // the operator picks the port again
    f.window->Timer2_Timer();
    QCOMPARE(f.port.written.size(), 1);
    QCOMPARE(f.c().lblCounter->text(), QStringLiteral("3"));
}

// A tick that opens a box holds back the ticks that come while it is on
// screen, so that one fault does not stack a box per period.
void MeasurementQueryTest::ticksStayQuietWhileATicksBoxIsOnScreen_data()
{
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("message");
    QTest::newRow("closed port") << false << "1" << "打开串口出错，请确定串口是否已被占用";
    QTest::newRow("bad device address") << true << "x" << "你输入的设备地址格式有误!";
}

void MeasurementQueryTest::ticksStayQuietWhileATicksBoxIsOnScreen()
{
    QFETCH(bool, portOpen);
    QFETCH(QString, address);
    QFETCH(QString, message);
    WindowFixture f;
    f.port.setPortOpen(portOpen);
    f.c().txtStationID->setText(address);
    int ticksDuringBox = 0;
    QString counterDuringBox;
    bool onScreen = false;
    // Runs while a box is on screen. It fires five ticks from inside the box and then reads the
    // counter. A nested box finds onScreen set and returns at once, so the ticks run only once.
    f.boxes.whileShown = [&] {
        if (std::exchange(onScreen, true))
            return;  // a box over the first one is recorded, and closed at once
        for (; ticksDuringBox < 5; ++ticksDuringBox)
            f.window->Timer2_Timer();
        counterDuringBox = f.c().lblCounter->text();
        onScreen = false;
    };
    f.window->Timer2_Timer();
    // The five ticks ran while the first box was open, yet only that one box was recorded and the
    // counter stayed at 1.
    QCOMPARE(ticksDuringBox, 5);
    QCOMPARE(f.boxes.texts(), QStringList{message});
    QCOMPARE(counterDuringBox, QStringLiteral("1"));
    QVERIFY(f.port.written.isEmpty());

    // Once it is closed, the next tick runs in full again.
    f.boxes.whileShown = nullptr;
    f.window->Timer2_Timer();
    // A bad address shows its box again on the next tick; a closed port already left the port not
    // ready, so that tick is silent and the count of boxes stays 1.
    QCOMPARE(f.boxes.shown.size(), portOpen ? 2 : 1);
}

// The box of another handler leaves polling running: requests go out,
// replies are decoded and both counters move while it is on screen.
void MeasurementQueryTest::pollingGoesOnBesideOtherBoxes_data()
{
    // The rows name a button, a new address and the box that button shows; these are handlers
    // other than polling.
    addBoxesOfOtherButtons();
}

void MeasurementQueryTest::pollingGoesOnBesideOtherBoxes()
{
    QFETCH(QString, button);
    QFETCH(QString, newAddress);
    QFETCH(QString, message);
    WindowFixture f;
    click(f.c().cmdOneM);
    // The new address box is filled in for the rows whose button is the address change.
    f.c().txtSetID[1]->setText(newAddress);
    struct Seen {
        qsizetype requests = 0;
        QString counter;
        QString events;
        QString temperature;
    } seen;
    // While the other handler's box is open, three ticks each send a query and get a reply, then
    // the counts and the temperature are captured.
    f.boxes.whileShown = [&] {
        for (int tick = 0; tick < 3; ++tick) {
            f.window->Timer2_Timer();
            f.port.receive(blockReply({2534, 4512, 100, 101, 250, 3599}));
        }
        seen = {f.port.written.size(), f.c().lblCounter->text(), f.c().lblErrCounter->text(),
                f.c().txtValue[0]->text()};
    };
    click(f.window->findChild<QPushButton*>(button));
    QCOMPARE(f.boxes.texts(), QStringList{message});
    QCOMPARE(seen.requests, 3);
    QCOMPARE(f.port.written.last(), hexBytes("01 03 00 00 00 06 C5 C8"));
    // Polling restarts the counters at 1, and three tick and reply pairs take both to 4.
    QCOMPARE(seen.counter, QStringLiteral("4"));
    QCOMPARE(seen.events, QStringLiteral("4"));
    QCOMPARE(seen.temperature, QStringLiteral("25.34"));
}

QTEST_MAIN(MeasurementQueryTest)
#include "tst_measurement_query.moc"
