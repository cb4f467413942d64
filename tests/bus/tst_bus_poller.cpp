// The one engine that polls a bus, over a fake line: a late round followed
// at once, a lost line opened again with a backoff, a silent sensor tried
// less often and back, and a gateway's "nobody there" taken as silence.
#include "bus/bus_poller.h"
#include "bus/round_cadence.h"
#include "protocol/hex_text.h"
#include "support/fake_bus_line.h"
#include "support/reply_bytes.h"

#include <QTest>

#include <numeric>

namespace {

using namespace std::chrono;

const QByteArray kMeasurements = blockReply({2129, 5828, 4129, 101, 241, 2792});
const QList<QByteArray> kAnswer{kMeasurements};
const QList<QByteArray> kSilence{};

// What a poller told, in order.
struct Told {
    std::vector<SensorPoll> polls;
    std::vector<BusEvent> events;

    std::vector<BusEvent> eventsOf(BusEvent::Kind kind) const
    {
        std::vector<BusEvent> found;
        for (const BusEvent& event : events)
            if (event.kind == kind)
                found.push_back(event);
        return found;
    }
    QList<int> roundsPolled() const
    {
        QList<int> rounds;
        for (const SensorPoll& poll : polls)
            rounds << int(poll.round);
        return rounds;
    }
};

// Runs `rounds` rounds of one sensor at address 1 on `line`; `onEvent` may
// change the line between rounds, as a device that comes and goes.
Told poll(FakeBusLine& line, RtuMaster::Settings master, PollSettings settings,
          const std::function<void(const BusEvent&)>& onEvent = {})
{
    RtuMaster rtu(line, master);
    Told told;
    const BusPoller::Listener listener{
        [&told](const SensorPoll& polled) {
            told.polls.push_back(polled);
            return true;
        },
        [&told, &onEvent](const BusEvent& event) {
            told.events.push_back(event);
            if (onEvent)
                onEvent(event);
        },
    };
    if (settings.addresses.empty())
        settings.addresses = {1};
    BusPoller poller(rtu, QStringLiteral("COM4"), std::move(settings), listener);
    const BusPoller::End end = poller.run(-1);
    if (end != BusPoller::End::RoundsDone)
        qWarning("the poller ended before its rounds were done");
    return told;
}

}  // namespace

class TestBusPoller : public QObject {
    Q_OBJECT

private slots:
    void nextRound_data();
    void nextRound();
    void noDrift();
    void lateRoundIsFollowedAtOnce_data();
    void lateRoundIsFollowedAtOnce();
    void lostLineOpenedAgainWithBackoff();
    void silentSensor_data();
    void silentSensor();
    void healthOfASensor_data();
    void healthOfASensor();
    void gatewaysNobodyThereIsSilence_data();
    void gatewaysNobodyThereIsSilence();
    void stateOfTheBus_data();
    void stateOfTheBus();
    void stopsWhenWoken();
};

void TestBusPoller::nextRound_data()
{
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("finishedAfterMs");  // since the start, period 50 ms
    QTest::addColumn<int>("next");
    QTest::addColumn<int>("skipped");

    QTest::newRow("quick round: wait for the next time") << 0 << 3 << 1 << 0;
    QTest::newRow("finished just at the next time") << 0 << 50 << 1 << 0;
    QTest::newRow("overran a little: the next at once") << 0 << 70 << 1 << 0;
    QTest::newRow("overran almost a period: the next at once") << 0 << 99 << 1 << 0;
    QTest::newRow("a whole period passed: skipped") << 0 << 100 << 2 << 1;
    QTest::newRow("three periods of timeouts") << 4 << 360 << 7 << 2;
    QTest::newRow("finished far past its own time") << 10 << 1000 << 20 << 9;
}

void TestBusPoller::nextRound()
{
    QFETCH(int, done);
    QFETCH(int, finishedAfterMs);
    QFETCH(int, next);
    QFETCH(int, skipped);
    const NextRound round = ::nextRound(done, milliseconds{finishedAfterMs}, milliseconds{50});
    QCOMPARE(int(round.round), next);
    QCOMPARE(int(round.skipped), skipped);
}

// Rounds that each take most of their period never push the later ones back.
void TestBusPoller::noDrift()
{
    std::int64_t round = 0;
    for (int done = 0; done < 1000; ++done) {
        const NextRound next = ::nextRound(round, milliseconds{50 * round + 49}, milliseconds{50});
        QCOMPARE(next.skipped, std::int64_t{0});
        round = next.round;
    }
    QCOMPARE(round, std::int64_t{1000});
}

void TestBusPoller::lateRoundIsFollowedAtOnce_data()
{
    QTest::addColumn<int>("periodMs");
    QTest::addColumn<QList<int>>("roundsPolled");
    QTest::addColumn<int>("skipped");

    // The first round hears nothing: a try of 200 ms and the wait of 200 ms
    // for a late reply, 400 ms in all.
    QTest::newRow("overran by a third: no round lost") << 300 << QList<int>{0, 1, 2, 3} << 0;
    QTest::newRow("overran by two periods: the one that passed skipped") << 150 << QList<int>{0, 2, 3, 4} << 1;
}

void TestBusPoller::lateRoundIsFollowedAtOnce()
{
    QFETCH(int, periodMs);
    QFETCH(QList<int>, roundsPolled);
    QFETCH(int, skipped);

    FakeBusLine line;
    line.silenceTakesItsTime = true;
    line.answers = {kSilence, kAnswer, kAnswer, kAnswer};
    line.open(QStringLiteral("COM4"), LineSettings{});
    const Told told = poll(line, {9600, 200, 0}, {.period = milliseconds{periodMs}, .rounds = 4});

    QCOMPARE(told.roundsPolled(), roundsPolled);
    const auto skips = told.eventsOf(BusEvent::Kind::RoundsSkipped);
    QCOMPARE(int(skips.size()), skipped > 0 ? 1 : 0);
    if (skipped > 0) {
        QCOMPARE(int(skips.front().skipped), skipped);
        QVERIFY(skips.front().firstSkip);
    }
    QVERIFY(told.eventsOf(BusEvent::Kind::RoundDone).front().roundTime >= milliseconds{400});
}

// The line fails under a request; it will not open for a while, and is
// tried 20, 40, 80, 160 ms apart; then it opens, and the sensor is read again.
void TestBusPoller::lostLineOpenedAgainWithBackoff()
{
    FakeBusLine line;
    line.answers = {kAnswer, kAnswer};
    line.open(QStringLiteral("COM4"), LineSettings{});
    line.failsAfterWrite = true;
    line.openFailure = OpenFailure::NoSuchDevice;
    int failedOpens = 0;
    const Told told = poll(line, {9600, 100, 2}, {.period = milliseconds{20}, .rounds = 40},
                           [&](const BusEvent& event) {
                               if (event.kind != BusEvent::Kind::OpenFailed || ++failedOpens < 4)
                                   return;
                               // The device is back: the next try opens it.
                               line.openFailure = OpenFailure::None;
                               line.failsAfterWrite = false;
                               line.written.clear();
                           });

    QCOMPARE(int(told.eventsOf(BusEvent::Kind::LineLost).size()), 1);
    QList<int> waits;
    QList<bool> newReasons;
    for (const BusEvent& event : told.eventsOf(BusEvent::Kind::OpenFailed)) {
        waits << int(event.retryIn.count());
        newReasons << event.newReason;
        QCOMPARE(event.openFailure.failure, OpenFailure::NoSuchDevice);
    }
    QCOMPARE(waits, (QList<int>{20, 40, 80, 160}));
    QCOMPARE(newReasons, (QList<bool>{true, false, false, false}));
    // Opened only when the backoff allowed: the four failures and the success, once opened at the start.
    QCOMPARE(line.opens, 1 + 4 + 1);
    const auto opened = told.eventsOf(BusEvent::Kind::LineOpened);
    QCOMPARE(int(opened.size()), 1);
    QVERIFY(opened.front().again);

    // The first round's request met the failure; the rounds while the line
    // was down asked nothing; the first round after it opened reads again.
    QVERIFY(told.polls.front().failure);
    QCOMPARE(told.polls.front().kind, FailureKind::Port);
    int down = 0;
    for (const SensorPoll& polled : told.polls) {
        if (polled.round > 0 && polled.round < opened.front().round) {
            QVERIFY(polled.lineDown());
            QCOMPARE(polled.kind, FailureKind::Port);
            ++down;
        }
    }
    QVERIFY(down >= 4);
    const auto firstAfter = std::find_if(told.polls.begin(), told.polls.end(), [&](const SensorPoll& polled) {
        return polled.round == opened.front().round;
    });
    QVERIFY(firstAfter != told.polls.end() && firstAfter->reading);
}

void TestBusPoller::silentSensor_data()
{
    QTest::addColumn<bool>("thin");
    QTest::addColumn<QList<int>>("roundsPolled");
    QTest::addColumn<QList<int>>("tries");  // requests written in each round polled
    QTest::addColumn<QString>("changes");   // at each poll: '+' online, '-' offline, '.' no change

    // Silent for its first 5 polls, then answering. Thinned: offline after 3
    // misses, then one try after 2, 4, 8 rounds; back at its answer.
    QTest::newRow("a service thins it") << true << QList<int>{0, 1, 2, 4, 8, 16, 17}
                                        << QList<int>{3, 3, 3, 1, 1, 1, 1} << "..-..+.";
    QTest::newRow("a watcher tries it every round") << false << QList<int>{0, 1, 2, 3, 4, 5, 6}
                                                    << QList<int>{3, 3, 3, 3, 3, 1, 1} << "..-..+.";
}

void TestBusPoller::silentSensor()
{
    QFETCH(bool, thin);
    QFETCH(QList<int>, roundsPolled);
    QFETCH(QList<int>, tries);
    QFETCH(QString, changes);

    FakeBusLine line;
    // Five polls of silence, every try of each; then answers.
    const int silentTries = std::accumulate(tries.begin(), tries.begin() + 5, 0);
    for (int i = 0; i < silentTries; ++i)
        line.answers << kSilence;
    line.answers << kAnswer << kAnswer;
    line.open(QStringLiteral("COM4"), LineSettings{});
    QList<int> written;
    int writtenBefore = 0;
    const Told told = poll(line, {9600, 10, 2},
                           // Long beside a round over the fake line: no round is skipped on a busy machine.
                           {.period = milliseconds{40}, .thinSilentSensors = thin, .rounds = roundsPolled.last() + 1},
                           [&](const BusEvent& event) {
                               if (event.kind != BusEvent::Kind::RoundDone
                                   || line.written.size() == writtenBefore)
                                   return;
                               written << int(line.written.size()) - writtenBefore;
                               writtenBefore = int(line.written.size());
                           });

    QCOMPARE(told.roundsPolled(), roundsPolled);
    QCOMPARE(written, tries);
    QString said;
    for (const SensorPoll& polled : told.polls)
        said += !polled.availabilityChanged ? QLatin1Char('.')
                : polled.availability == Availability::Online ? QLatin1Char('+')
                                                              : QLatin1Char('-');
    QCOMPARE(said, changes);
}

void TestBusPoller::healthOfASensor_data()
{
    QTest::addColumn<QString>("story");           // a: answered, m: missed, at each round it was due
    QTest::addColumn<QString>("availabilities");  // after each: u unknown, 1 online, 0 offline
    QTest::addColumn<QString>("changes");         // 1 where the availability changed
    QTest::addColumn<QList<int>>("roundsTried");

    QTest::newRow("answers: online at once") << "aa" << "11" << "10" << QList<int>{0, 1};
    QTest::newRow("never answers: offline at the third") << "mmm" << "uu0" << "001" << QList<int>{0, 1, 2};
    QTest::newRow("two misses are nothing") << "ammam" << "11111" << "10000" << QList<int>{0, 1, 2, 3, 4};
    // Offline, it is tried after 2, 4, 8 rounds, and is back at its next answer.
    QTest::newRow("dead, then back") << "ammmmmma" << "11100001" << "10010001"
                                     << QList<int>{0, 1, 2, 3, 5, 9, 17, 33};
}

void TestBusPoller::healthOfASensor()
{
    QFETCH(QString, story);
    QFETCH(QString, availabilities);
    QFETCH(QString, changes);
    QFETCH(QList<int>, roundsTried);

    SensorHealth health(/*longestGap=*/16);
    QList<int> tried;
    int step = 0;
    for (int round = 0; step < story.size() && round < 1000; ++round) {
        if (!health.dueAt(round))
            continue;
        tried << round;
        const bool changed = story[step] == QLatin1Char('a') ? health.answered() : health.missed(round);
        const Availability expected = availabilities[step] == QLatin1Char('u')   ? Availability::Unknown
                                      : availabilities[step] == QLatin1Char('1') ? Availability::Online
                                                                                 : Availability::Offline;
        QCOMPARE(health.availability(), expected);
        QCOMPARE(changed, changes[step] == QLatin1Char('1'));
        ++step;
    }
    QCOMPARE(tried, roundsTried);
}

void TestBusPoller::gatewaysNobodyThereIsSilence_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<FailureKind>("kind");

    QTest::newRow("01 83 0B: the gateway's target did not answer") << withCrc(hexBytes("01 83 0B")) << FailureKind::Timeout;
    QTest::newRow("01 83 0A: the gateway has no path to it") << withCrc(hexBytes("01 83 0A")) << FailureKind::Timeout;
    QTest::newRow("01 83 02: the sensor refused") << withCrc(hexBytes("01 83 02")) << FailureKind::Exception;
    QTest::newRow("01 03 0C 08 51: cut short, every try") << hexBytes("01 03 0C 08 51") << FailureKind::Damaged;
}

void TestBusPoller::gatewaysNobodyThereIsSilence()
{
    QFETCH(QByteArray, answer);
    QFETCH(FailureKind, kind);

    FakeBusLine line;
    line.answers = {{answer}, {answer}, {answer}};
    line.open(QStringLiteral("COM4"), LineSettings{});
    const Told told = poll(line, {9600, 10, 2}, {.period = milliseconds{5}, .rounds = 1});
    QCOMPARE(int(told.polls.size()), 1);
    QVERIFY(told.polls.front().failure);
    QCOMPARE(told.polls.front().kind, kind);
}

void TestBusPoller::stateOfTheBus_data()
{
    QTest::addColumn<QList<QList<QByteArray>>>("answers");  // to each request, in turn
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("states");  // after each round: u up, d line down, n nobody answers

    const QList<QByteArray> nobodyThere{withCrc(hexBytes("01 83 0B"))};
    QTest::newRow("every sensor answers") << QList<QList<QByteArray>>{kAnswer, kAnswer} << true << "u";
    QTest::newRow("one of two answers") << QList<QList<QByteArray>>{kAnswer, kSilence, kSilence, kSilence} << true
                                        << "u";
    // A gateway takes the connection, but the line behind it is dead.
    QTest::newRow("all silent") << QList<QList<QByteArray>>{} << true << "n";
    QTest::newRow("the gateway says nobody is there")
        << QList<QList<QByteArray>>(6, nobodyThere) << true << "n";
    QTest::newRow("the line will not open") << QList<QList<QByteArray>>{} << false << "d";
    // Offline after three rounds, the sensors are next due in round 5:
    // round 4 asks nobody, and leaves the state as it was.
    QTest::newRow("a round that asks nobody") << QList<QList<QByteArray>>{} << true << "nnnnn";
}

void TestBusPoller::stateOfTheBus()
{
    QFETCH(QList<QList<QByteArray>>, answers);
    QFETCH(bool, opens);
    QFETCH(QString, states);

    FakeBusLine line;
    line.answers = answers;
    line.openFailure = opens ? OpenFailure::None : OpenFailure::NoSuchDevice;
    const Told told = poll(line, {9600, 10, 2}, {.addresses = {1, 2}, .period = milliseconds{5}, .rounds = states.size()});
    QString said;
    for (const BusEvent& event : told.eventsOf(BusEvent::Kind::RoundDone))
        said += event.state == BusState::Up         ? QLatin1Char('u')
                : event.state == BusState::LineDown ? QLatin1Char('d')
                                                    : QLatin1Char('n');
    QCOMPARE(said, states);
}

// A stop ends the wait for the next round at once.
void TestBusPoller::stopsWhenWoken()
{
    FakeBusLine line;
    line.answers = {kAnswer};
    line.open(QStringLiteral("COM4"), LineSettings{});
    RtuMaster master(line, {9600, 10, 0});
    int wake[2];
    QCOMPARE(::pipe(wake), 0);
    int polls = 0;
    BusPoller poller(master, QStringLiteral("COM4"), {.addresses = {1}, .period = hours{1}},
                     {[&](const SensorPoll&) {
                          [[maybe_unused]] const auto written = ::write(wake[1], "x", 1);
                          ++polls;
                          return true;
                      },
                      [](const BusEvent&) {}});
    QCOMPARE(poller.run(wake[0]), BusPoller::End::Stopped);
    QCOMPARE(polls, 1);
    ::close(wake[0]);
    ::close(wake[1]);
}

QTEST_APPLESS_MAIN(TestBusPoller)
#include "tst_bus_poller.moc"
