// The whole tool against the virtual sensor: the real window object, the
// real port adapter, a pseudo-terminal and the sensor's own answers.
#include "app/frm_main.h"
#include "link/qt_comm_control.h"
#include "support/field_watch.h"
#include "support/virtual_sensor_process.h"
#include "support/ui_actions.h"
#include "support/window_fixture.h"
#include "ui/lamps.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {

constexpr int kReplyWaitMs = 5000;
const QStringList kSensorValues{"--values", "2534,4512,100,101,250,3599"};
const QStringList kHeldTexts{"25.34", "45.12", "1000", "101", "2.50", "359.9"};

// The sensor, started before the window so that start-up finds its port.
struct RunningSensor {
    explicit RunningSensor(const QStringList& arguments) : sensor(arguments) { started = sensor.start(); }

    VirtualSensorProcess sensor;
    bool started = false;
};

// The sensor, comm.set naming its port, and the window started from it.
struct Bench : RunningSensor, BasicWindowFixture<QtCommControl> {
    explicit Bench(const QStringList& sensorArguments = kSensorValues) : RunningSensor(sensorArguments) {}
};

}  // namespace

class EndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void singleQueryShowsTheSensorsValues();
    void pollingDecodesEveryReply();
    void writtenParametersReadBack_data();
    void writtenParametersReadBack();
    void readAllFillsEveryParameter();
    void addressReadAndChange();
    void noisySplitLineShowsOnlyTheSensorsValues();
    void addressAnswerFromTheSensorsOwnAddress();
    void echoesByteByByteEndInTheBoxes();
};

void EndToEndTest::singleQueryShowsTheSensorsValues()
{
    Bench bench;
    QVERIFY(bench.started);
    QVERIFY(bench.port.PortOpen());
    QVERIFY(bench.window->portReady());

    click(bench.c().comDoOnce);
    QTRY_COMPARE_WITH_TIMEOUT(frontLamp(bench.c()), bench.c().imgConnected, kReplyWaitMs);
    for (int k = 0; k < 6; ++k)
        QCOMPARE(bench.c().txtValue[k]->text(), kHeldTexts[k]);
    QVERIFY(bench.c().txtState->toPlainText().startsWith(" 01 03 0C 09 E6 11 A0"));
    QVERIFY(bench.boxes.shown.isEmpty());
}

void EndToEndTest::pollingDecodesEveryReply()
{
    Bench bench({"--values", "2000,5000,10,100,0,0"});
    QVERIFY(bench.started);
    bench.c().txtTimerSet->setText("50");
    click(bench.c().cmdOneM);
    // Each reply is one receive event; the counter started at 1.
    QTRY_VERIFY_WITH_TIMEOUT(bench.window->eventCount() >= 21, 20 * kReplyWaitMs);
    click(bench.c().cmdStopOnce);
    QVERIFY(bench.c().lblCounter->text().toInt() >= 21);
    QCOMPARE(bench.c().txtValue[0]->text(), QStringLiteral("20.00"));
    QVERIFY(bench.boxes.shown.isEmpty());
}

void EndToEndTest::writtenParametersReadBack_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("index 7: -1") << 7 << "-1" << "-1";
    QTest::newRow("index 9: 1.5") << 9 << "1.5" << "1.5000";
    QTest::newRow("index 3: 4321") << 3 << "4321" << "4321";
    QTest::newRow("index 10: -2000") << 10 << "-2000" << "-2000";
}

void EndToEndTest::writtenParametersReadBack()
{
    QFETCH(int, index);
    QFETCH(QString, typed);
    QFETCH(QString, readBack);
    Bench bench;
    QVERIFY(bench.started);
    bench.c().txtsetValue[index]->setText(typed);
    click(bench.c().cmdSet[index]);
    // The write's echo is shown, then the field is cleared and read back.
    QTRY_VERIFY_WITH_TIMEOUT(bench.c().txtState->toPlainText().startsWith(" 01 06 0A"), kReplyWaitMs);
    bench.c().txtsetValue[index]->setText("?");
    click(bench.c().cmdREADS[index]);
    QTRY_COMPARE_WITH_TIMEOUT(bench.c().txtsetValue[index]->text(), readBack, kReplyWaitMs);
}

void EndToEndTest::readAllFillsEveryParameter()
{
    Bench bench;
    QVERIFY(bench.started);
    for (QLineEdit* field : bench.c().txtsetValue)
        field->setText("?");
    click(bench.c().cmdReadRef);
    QTRY_COMPARE_WITH_TIMEOUT(bench.c().txtsetValue[15]->text(), QStringLiteral("3600"), kReplyWaitMs);
    const QMap<QString, QString> defaults = heldBySensor(kHeldTexts);
    for (const QLineEdit* field : bench.c().txtsetValue)
        QCOMPARE(field->text(), defaults.value(field->objectName()));
}

void EndToEndTest::addressReadAndChange()
{
    Bench bench({"--values", "2534,4512,100,101,250,3599", "--address", "9"});
    QVERIFY(bench.started);
    click(bench.c().cmdReadAdd);
    QTRY_COMPARE_WITH_TIMEOUT(bench.c().txtStationID->text(), QStringLiteral("9"), kReplyWaitMs);
    QCOMPARE(bench.c().txtSetID[0]->text(), QStringLiteral("9"));

    bench.c().txtSetID[1]->setText("12");
    click(bench.c().cmdChangeID);
    QTRY_COMPARE_WITH_TIMEOUT(bench.c().txtStationID->text(), QStringLiteral("12"), kReplyWaitMs);

    // The next query goes to the new address, and the sensor answers there.
    bench.c().txtValue[0]->setText("?");
    click(bench.c().comDoOnce);
    QCOMPARE(bench.c().txtCommand->text().left(3), QStringLiteral("0C "));
    QTRY_COMPARE_WITH_TIMEOUT(bench.c().txtValue[0]->text(), QStringLiteral("25.34"), kReplyWaitMs);
}

// Three bytes of noise ahead of every reply, and every reply in two pieces:
// every field the requests fill shows the sensor's own value or nothing new.
void EndToEndTest::noisySplitLineShowsOnlyTheSensorsValues()
{
    Bench bench(kSensorValues + QStringList{"--noise", "3", "--split"});
    QVERIFY(bench.started);
    FieldWatch watch(*bench.window, bench.port, heldBySensor(kHeldTexts));

    // Reads reach their threshold only with the second piece, so the event
    // holds the noise and the whole reply behind it.
    click(bench.c().comDoOnce);
    QTRY_COMPARE_WITH_TIMEOUT(bench.c().txtValue[0]->text(), kHeldTexts[0], kReplyWaitMs);
    QVERIFY(bench.c().txtState->toPlainText().endsWith(QStringLiteral(" 01 03 0C 09 E6 11 A0 00 64 00 65 00 FA 0E 0F 63 EB")));
    for (QLineEdit* field : bench.c().txtsetValue)
        field->setText("?");
    click(bench.c().cmdReadRef);
    QTRY_COMPARE_WITH_TIMEOUT(bench.c().txtsetValue[15]->text(), QStringLiteral("3600"), kReplyWaitMs);
    bench.c().txtsetValue[9]->setText("?");
    click(bench.c().cmdREADS[9]);
    QTRY_COMPARE_WITH_TIMEOUT(bench.c().txtsetValue[9]->text(), QStringLiteral("1.0000"), kReplyWaitMs);

    // The address answer is as long as its threshold: the noise and its first
    // piece may raise the event alone, which then holds no whole answer.
    const int events = watch.eventsSeen();
    click(bench.c().cmdReadAdd);
    QTRY_VERIFY_WITH_TIMEOUT(watch.eventsSeen() > events, kReplyWaitMs);
    QVERIFY(!bench.c().txtState->toPlainText().isEmpty());
    QVERIFY2(watch.complaints().isEmpty(), qPrintable(watch.complaints().join(QLatin1Char('\n'))));
}

// A sensor that answers the address query from its own address, "07 25 02 07".
void EndToEndTest::addressAnswerFromTheSensorsOwnAddress()
{
    Bench bench(kSensorValues + QStringList{"--address", "7", "--own-address-answer"});
    QVERIFY(bench.started);
    click(bench.c().cmdReadAdd);
    QTRY_COMPARE_WITH_TIMEOUT(bench.c().txtStationID->text(), QStringLiteral("7"), kReplyWaitMs);
    QCOMPARE(bench.c().txtSetID[0]->text(), QStringLiteral("7"));
}

// A sensor that hands its replies over a byte at a time: every address
// change and every parameter write ends with its whole echo shown, and the
// change with the new address in both boxes.
void EndToEndTest::echoesByteByByteEndInTheBoxes()
{
    Bench bench(kSensorValues + QStringList{"--paced"});
    QVERIFY(bench.started);
    for (int round = 0; round < 10; ++round) {
        const QString from = round % 2 == 0 ? QStringLiteral("1") : QStringLiteral("12");
        const QString to = round % 2 == 0 ? QStringLiteral("12") : QStringLiteral("1");
        bench.c().txtSetID[0]->setText(from);
        bench.c().txtSetID[1]->setText(to);
        click(bench.c().cmdChangeID);
        QTRY_COMPARE_WITH_TIMEOUT(bench.c().txtStationID->text(), to, kReplyWaitMs);
        QCOMPARE(bench.c().txtSetID[0]->text(), to);
        QCOMPARE(bench.c().txtState->toPlainText(), QLatin1Char(' ') + bench.c().txtCommand->text().trimmed());

        bench.c().txtsetValue[3]->setText(QString::number(4000 + round));
        click(bench.c().cmdSet[3]);
        const QString echo = QLatin1Char(' ') + bench.c().txtCommand->text().trimmed();
        QTRY_COMPARE_WITH_TIMEOUT(bench.c().txtState->toPlainText(), echo, kReplyWaitMs);
        QCOMPARE(frontLamp(bench.c()), bench.c().imgConnected);
    }
}

QTEST_MAIN(EndToEndTest)
#include "tst_end_to_end.moc"
