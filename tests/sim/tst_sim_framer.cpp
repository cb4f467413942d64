/*
 * Feeds timed byte arrivals into RtuFramer and checks how they are split into frames, then checks
 * the silence and byte times derived from the baud. Bytes that end a request with a valid CRC come
 * back from push at once. Other bytes come back from poll once the line has been quiet for the
 * full silence after the last arrival, and afterwards deadline must report nothing pending.
 */
#include "protocol/line_timing.h"
#include "rtu_framer.h"
#include "sim_test_bytes.h"

#include <QList>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Bytes and when they arrived, in microseconds from the first.
struct Arrival {
    int atMicroseconds;
    QByteArray hex;
};

// 3.5 characters at 9600 baud, 4011 us.
const std::chrono::microseconds kSilence9600 = frameSilence(9600);

}  // namespace

Q_DECLARE_METATYPE(Arrival)

class TestSimFramer : public QObject {
    Q_OBJECT

private slots:
    void frames_data();
    void frames();
    void toolRequestNeedsNoSilence();
    void silence_data();
    void silence();
};

void TestSimFramer::frames_data()
{
    QTest::addColumn<QList<Arrival>>("arrivals");
    QTest::addColumn<QByteArrayList>("expected");

    // A gap of exactly 4011 us, equal to the silence, ends the first frame.
    QTest::newRow("two frames separated by silence")
        << QList<Arrival>{{0, "01 03 00"}, {4011, "02 04"}} << QByteArrayList{"01 03 00", "02 04"};
    // 4010 us is one short of the silence, so the bytes join into one frame.
    QTest::newRow("gap shorter than silence joins")
        << QList<Arrival>{{0, "01 02"}, {4010, "03"}} << QByteArrayList{"01 02 03"};
    QTest::newRow("request arriving in pieces")
        << QList<Arrival>{{0, "01 03 00"}, {1000, "00 00 06"}, {2000, "C5 C8"}}
        << QByteArrayList{"01 03 00 00 00 06 C5 C8"};
    // Two valid requests that arrive in one push come out as two frames with no gap between them.
    QTest::newRow("two requests back to back in one read")
        << QList<Arrival>{{0, "01 03 00 00 00 06 C5 C8 FA 25 02 00 00 01 99 FE"}}
        << QByteArrayList{"01 03 00 00 00 06 C5 C8", "FA 25 02 00 00 01 99 FE"};
    // Eight bytes whose CRC fails are held back, so the next byte joins them until the silence
    // ends the frame.
    QTest::newRow("eight bytes with bad CRC wait for silence")
        << QList<Arrival>{{0, "01 03 00 00 00 06 C5 C9"}, {1000, "00"}}
        << QByteArrayList{"01 03 00 00 00 06 C5 C9 00"};
    // Noise is handed out as its own frame once the silence has passed.
    QTest::newRow("noise then request after silence")
        << QList<Arrival>{{0, "55 AA"}, {10000, "01 03 00 00 00 06 C5 C8"}}
        << QByteArrayList{"55 AA", "01 03 00 00 00 06 C5 C8"};
}

void TestSimFramer::frames()
{
    QFETCH(QList<Arrival>, arrivals);
    QFETCH(QByteArrayList, expected);
    sim::RtuFramer framer(kSilence9600);
    const sim::SteadyTime start{};

    QByteArrayList frames;
    sim::SteadyTime last = start;
    // Each arrival is pushed at its offset from start, and any frames the push completes are
    // collected at once.
    for (const Arrival& arrival : arrivals) {
        last = start + std::chrono::microseconds{arrival.atMicroseconds};
        for (const sim::Frame& frame : framer.push(bytesOf(arrival.hex.constData()), last))
            frames << hexOf(frame);
    }
    // One microsecond before the silence runs out, poll must return nothing; at the full silence
    // it returns whatever is left.
    QVERIFY(!framer.poll(last + kSilence9600 - 1us));
    if (std::optional<sim::Frame> tail = framer.poll(last + kSilence9600))
        frames << hexOf(*tail);
    QCOMPARE(frames, expected);
    // Once the tail has been taken, no deadline may remain pending.
    QVERIFY(!framer.deadline());
}

void TestSimFramer::toolRequestNeedsNoSilence()
{
    sim::RtuFramer framer(kSilence9600);
    const std::vector<sim::Frame> frames = framer.push(bytesOf("01 03 00 00 00 06 C5 C8"), sim::SteadyTime{});
    QCOMPARE(frames.size(), 1u);
    QCOMPARE(hexOf(frames.front()), QByteArray("01 03 00 00 00 06 C5 C8"));
    // A complete request with a valid CRC comes back from push itself and leaves no deadline.
    QVERIFY(!framer.deadline());
}

void TestSimFramer::silence_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("silenceMicroseconds");
    QTest::addColumn<int>("byteMicroseconds");

    // The expected silences equal 38.5 bit times rounded up (at 9600, 4010.4 us becomes 4011) and
    // the byte times equal 10 bit times rounded up; at 38400 the silence is fixed at 1750 us.
    QTest::newRow("4800") << 4800 << 8021 << 2084;
    QTest::newRow("9600") << 9600 << 4011 << 1042;
    QTest::newRow("19200: still 3.5 characters") << 19200 << 2006 << 521;
    QTest::newRow("38400: fixed 1.75 ms") << 38400 << 1750 << 261;
}

void TestSimFramer::silence()
{
    QFETCH(int, baud);
    QFETCH(int, silenceMicroseconds);
    QFETCH(int, byteMicroseconds);
    QCOMPARE(frameSilence(baud).count(), silenceMicroseconds);
    QCOMPARE(byteTime(baud).count(), byteMicroseconds);
}

QTEST_APPLESS_MAIN(TestSimFramer)
#include "tst_sim_framer.moc"
