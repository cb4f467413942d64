// Polling at the shortest period over a real pseudo-terminal: every tick puts
// one request on the line.
#include "app/frm_main.h"
#include "support/pty_pair.h"
#include "support/ui_actions.h"
#include "support/recording_message_boxes.h"
#include "support/settings_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

class PollingOnALineTest : public QObject {
    Q_OBJECT
private slots:
    void everyTickSendsOneRequest();
};

void PollingOnALineTest::everyTickSendsOneRequest()
{
    PtyPair line;
    QVERIFY(line.isValid());
    QTemporaryDir folder;
    const QString settings = writeCommSet(folder);
    QtCommControl port(line.locator());
    RecordingMessageBoxes boxes;
    frmMain window(port, boxes, settings);
    QVERIFY(port.PortOpen());

    constexpr int kTicks = 100;
    window.controls().txtTimerSet->setText("50");
    click(window.controls().cmdOneM);
    // The counter starts at 1 and each tick that sends adds 1.
    QTRY_VERIFY_WITH_TIMEOUT(window.controls().lblCounter->text().toInt() > kTicks, 60000);
    click(window.controls().cmdStopOnce);
    const int ticks = window.controls().lblCounter->text().toInt() - 1;

    const QByteArray request = QByteArray::fromHex("010300000006C5C8");
    QTRY_COMPARE_WITH_TIMEOUT(line.receivedFromPort().size(), ticks * request.size(), 5000);
    QCOMPARE(line.receivedFromPort(), request.repeated(ticks));
    QVERIFY(boxes.shown.isEmpty());
}

QTEST_MAIN(PollingOnALineTest)
#include "tst_polling_on_a_line.moc"
