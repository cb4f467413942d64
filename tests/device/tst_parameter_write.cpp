// Write, read back and compare, as every face runs it: the steps of one
// parameter with each way a step can end, and a list of changes applied one
// after the other, cancelled between them or with a write in flight.
#include "device/parameter_write.h"
#include "device/sensor_operations.h"
#include "support/reply_bytes.h"

#include <QTest>

Q_DECLARE_METATYPE(AfterFailedWrite)
Q_DECLARE_METATYPE(StepAnswer)
Q_DECLARE_METATYPE(WriteVerdict)

namespace {

constexpr std::uint8_t kAddress = 3;
constexpr int kIndex = 7;  // temperature.offset
constexpr std::uint16_t kValue = 65534;  // -1

const QList<StepAnswer> kNoReadBack;

StepAnswer echo()
{
    return StepAnswer::answered(frameBytes(parameterWrite(kAddress, kIndex, kValue).frame));
}

StepAnswer holds(int raw)
{
    return StepAnswer::answered(blockReply({raw}, kAddress));
}

// Runs the write, answering each step in turn; the requests it asked for.
QList<QByteArray> run(ParameterWrite& write, const QList<StepAnswer>& answers)
{
    QList<QByteArray> asked;
    for (const StepAnswer& answer : answers) {
        const std::optional<SensorRequest> request = write.request();
        if (!request)
            break;
        asked << frameBytes(request->frame);
        write.take(answer);
    }
    return asked;
}

}  // namespace

class ParameterWriteTest : public QObject {
    Q_OBJECT
private slots:
    void stepsAndVerdict_data();
    void stepsAndVerdict();
    void changesInTurn();
    void cancelledBetweenChanges();
    void cancelledWithAWriteInFlight();
};

void ParameterWriteTest::stepsAndVerdict_data()
{
    QTest::addColumn<AfterFailedWrite>("after");
    QTest::addColumn<StepAnswer>("write");
    QTest::addColumn<QList<StepAnswer>>("readBack");  // empty: no read-back is asked for
    QTest::addColumn<WriteVerdict>("verdict");
    using enum WriteVerdict::Kind;
    using enum AfterFailedWrite;
    QTest::newRow("verified") << Stop << echo() << QList{holds(kValue)} << WriteVerdict{Verified, 0, kValue};
    QTest::newRow("read back another value") << Stop << echo() << QList{holds(0)} << WriteVerdict{ReadBackDiffers, 0, 0};
    QTest::newRow("read-back refused") << Stop << echo() << QList{StepAnswer::refused(2)}
                                       << WriteVerdict{ReadBackRefused, 2, 0};
    QTest::newRow("read-back unanswered") << Stop << echo() << QList{StepAnswer::unanswered()}
                                          << WriteVerdict{ReadBackUnanswered, 0, 0};
    QTest::newRow("write refused: stop") << Stop << StepAnswer::refused(3) << kNoReadBack << WriteVerdict{WriteRefused, 3, 0};
    QTest::newRow("write unanswered: stop") << Stop << StepAnswer::unanswered() << kNoReadBack
                                            << WriteVerdict{WriteUnanswered, 0, 0};
    // Read back anyway, so that the window shows what the sensor holds; the
    // verdict is still the write's.
    QTest::newRow("write refused: read back") << ReadBack << StepAnswer::refused(3) << QList{holds(0)}
                                              << WriteVerdict{WriteRefused, 3, 0};
    QTest::newRow("write unanswered, yet it holds the value") << ReadBack << StepAnswer::unanswered()
                                                              << QList{holds(kValue)} << WriteVerdict{WriteUnanswered, 0, 0};
}

void ParameterWriteTest::stepsAndVerdict()
{
    QFETCH(AfterFailedWrite, after);
    QFETCH(StepAnswer, write);
    QFETCH(QList<StepAnswer>, readBack);
    QFETCH(WriteVerdict, verdict);

    ParameterWrite machine(kAddress, kIndex, kValue, after);
    QVERIFY(!machine.verdict());
    QList<QByteArray> expected{hexBytes("03 06 0A 0D FF FE DA 43")};
    if (!readBack.isEmpty())
        expected << hexBytes("03 03 00 0D 00 01 14 2B");
    QCOMPARE(run(machine, QList{write} + readBack), expected);
    QCOMPARE(machine.step(), ParameterWrite::Step::Done);
    QVERIFY(!machine.request());
    QCOMPARE(*machine.verdict(), verdict);
}

void ParameterWriteTest::changesInTurn()
{
    // The second change is refused; the others are still written.
    ApplySequence sequence(kAddress, {{1, 10000, 12000}, {7, 0, 65534}, {15, 3600, 3500}});
    QList<int> begun;
    while (ParameterWrite* write = sequence.current()) {
        QCOMPARE(sequence.currentChange()->index, write->index());
        begun << write->index();
        const std::uint16_t value = write->registerValue();
        write->take(write->index() == 7 ? StepAnswer::refused(3) : echo());
        if (!write->verdict())
            write->take(holds(value));
        sequence.next();
    }
    QCOMPARE(begun, (QList<int>{1, 7, 15}));
    QCOMPARE(sequence.done(), 3);
    const std::vector<AppliedChange> report = sequence.report();
    QCOMPARE(int(report.size()), 3);
    QCOMPARE(report[0].verdict->kind, WriteVerdict::Kind::Verified);
    QCOMPARE(report[1].verdict->kind, WriteVerdict::Kind::WriteRefused);
    QCOMPARE(report[2].verdict->kind, WriteVerdict::Kind::Verified);
    QCOMPARE(report[2].change, (ParameterChange{15, 3600, 3500}));
}

void ParameterWriteTest::cancelledBetweenChanges()
{
    ApplySequence sequence(kAddress, {{1, 10000, 12000}, {7, 0, 65534}, {15, 3600, 3500}});
    ParameterWrite* first = sequence.current();
    first->take(echo());
    first->take(holds(12000));
    sequence.next();
    sequence.cancel();
    QVERIFY(!sequence.current());
    QVERIFY(sequence.cancelled());
    const std::vector<AppliedChange> report = sequence.report();
    QCOMPARE(int(report.size()), 3);
    QVERIFY(report[0].verdict);
    QVERIFY(!report[1].verdict);
    QVERIFY(!report[2].verdict);
}

void ParameterWriteTest::cancelledWithAWriteInFlight()
{
    ApplySequence sequence(kAddress, {{7, 0, 65534}, {15, 3600, 3500}});
    sequence.current()->take(echo());
    sequence.cancel();
    // The write in flight finishes with its read-back; the next is not begun.
    ParameterWrite* inFlight = sequence.current();
    QVERIFY(inFlight);
    QCOMPARE(inFlight->step(), ParameterWrite::Step::ReadBack);
    inFlight->take(holds(65534));
    sequence.next();
    QVERIFY(!sequence.current());
    const std::vector<AppliedChange> report = sequence.report();
    QCOMPARE(report[0].verdict->kind, WriteVerdict::Kind::Verified);
    QVERIFY(!report[1].verdict);
}

QTEST_APPLESS_MAIN(ParameterWriteTest)
#include "tst_parameter_write.moc"
