#include "reply_plan.h"
#include "sim_test_bytes.h"

#include <QTest>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(sim::ReplyShaping)

class TestSimReplyPlan : public QObject {
    Q_OBJECT

private slots:
    void plan_data();
    void plan();
};

void TestSimReplyPlan::plan_data()
{
    QTest::addColumn<QByteArray>("noise");
    QTest::addColumn<sim::ReplyShaping>("shaping");
    // Each write as "offset_us: bytes".
    QTest::addColumn<QByteArrayList>("expected");

    QTest::newRow("at once") << QByteArray() << sim::ReplyShaping{} << QByteArrayList{"0: 01 02 03 04"};
    QTest::newRow("after a delay") << QByteArray() << sim::ReplyShaping{9600, false, 20ms, {}, false}
                                   << QByteArrayList{"20000: 01 02 03 04"};
    QTest::newRow("truncated") << QByteArray() << sim::ReplyShaping{9600, false, 0ms, 3, false}
                               << QByteArrayList{"0: 01 02 03"};
    QTest::newRow("truncated to nothing") << QByteArray() << sim::ReplyShaping{9600, false, 0ms, 0, false}
                                          << QByteArrayList{};
    QTest::newRow("truncated past the end") << QByteArray() << sim::ReplyShaping{9600, false, 0ms, 9, false}
                                            << QByteArrayList{"0: 01 02 03 04"};
    QTest::newRow("split") << QByteArray() << sim::ReplyShaping{9600, false, 0ms, {}, true}
                           << QByteArrayList{"0: 01 02", "5000: 03 04"};
    QTest::newRow("noise first") << QByteArray("AA BB") << sim::ReplyShaping{}
                                 << QByteArrayList{"0: AA BB", "0: 01 02 03 04"};
    QTest::newRow("paced at 9600, 10 bits a byte") << QByteArray() << sim::ReplyShaping{9600, true, 0ms, {}, false}
                                                   << QByteArrayList{"0: 01", "1041: 02", "2083: 03", "3125: 04"};
    QTest::newRow("paced, split, delayed")
        << QByteArray() << sim::ReplyShaping{9600, true, 10ms, {}, true}
        << QByteArrayList{"10000: 01", "11041: 02", "17083: 03", "18124: 04"};
}

void TestSimReplyPlan::plan()
{
    QFETCH(QByteArray, noise);
    QFETCH(sim::ReplyShaping, shaping);
    QFETCH(QByteArrayList, expected);

    QByteArrayList writes;
    for (const sim::TimedChunk& chunk : sim::planReply(bytesOf("01 02 03 04"), bytesOf(noise.constData()), shaping))
        writes << QByteArray::number(chunk.offset.count()) + ": " + hexOf(chunk.bytes);
    QCOMPARE(writes, expected);
}

QTEST_APPLESS_MAIN(TestSimReplyPlan)
#include "tst_sim_reply_plan.moc"
