#include "bus/bus_poller.h"

#include "bus/round_cadence.h"
#include "link/descriptor_wait.h"

#include <algorithm>

namespace {

using namespace std::chrono;
using Clock = steady_clock;

// However long the period, an offline sensor is tried at least once a minute.
constexpr milliseconds kLongestSensorGap = seconds{60};

bool sameFailure(const LineOpenFailure& a, const LineOpenFailure& b)
{
    return a.failure == b.failure && a.gatewayProblem.reason == b.gatewayProblem.reason
           && a.gatewayProblem.code == b.gatewayProblem.code;
}

}  // namespace

BusPoller::BusPoller(RtuMaster& master, QString lineName, PollSettings settings, Listener listener,
                     const std::map<std::uint8_t, Availability>& known)
    : m_master(master)
    , m_lineName(std::move(lineName))
    , m_settings(std::move(settings))
    , m_listener(std::move(listener))
    , m_steady(master.settings())
    , m_backoff(std::min<milliseconds>(m_settings.period, ReopenBackoff::kLongest))
    , m_everOpened(master.line().isOpen())
    , m_lineCarried(m_everOpened)
{
    const std::int64_t longestGap =
        m_settings.thinSilentSensors ? std::max<std::int64_t>(1, kLongestSensorGap / m_settings.period) : 1;
    for (const std::uint8_t address : m_settings.addresses) {
        const auto before = known.find(address);
        m_sensors.push_back({address, SensorHealth(longestGap, before == known.end() ? Availability::Unknown
                                                                                     : before->second)});
    }
}

BusPoller::End BusPoller::run(int wakeDescriptor)
{
    const nanoseconds period = m_settings.period;
    const Clock::time_point start = Clock::now();
    std::int64_t round = 0;
    std::int64_t done = 0;
    bool skippedBefore = false;
    while (true) {
        if (waitForDescriptor(-1, POLLIN, wakeDescriptor, start + period * round) != DescriptorWait::DeadlinePassed)
            return End::Stopped;
        const Clock::time_point roundStart = Clock::now();
        m_asked = m_answered = false;
        openLineWhenDue(round);
        for (Polled& sensor : m_sensors) {
            if (!sensor.health.dueAt(round))
                continue;
            if (const std::optional<End> end = poll(sensor, round))
                return *end;
        }
        const Clock::time_point roundEnd = Clock::now();
        const auto took = duration_cast<milliseconds>(roundEnd - roundStart);
        m_state = stateAfterRound();
        m_listener.bus({.kind = BusEvent::Kind::RoundDone, .round = round, .roundTime = took, .state = m_state});
        if (m_settings.rounds > 0 && ++done >= m_settings.rounds)
            return End::RoundsDone;
        const NextRound next = nextRound(round, roundEnd - start, period);
        if (next.skipped > 0) {
            m_listener.bus({.kind = BusEvent::Kind::RoundsSkipped,
                            .round = round,
                            .roundTime = took,
                            .skipped = next.skipped,
                            .firstSkip = !skippedBefore});
            skippedBefore = true;
        }
        round = next.round;
    }
}

void BusPoller::openLineWhenDue(std::int64_t round)
{
    if (lineUp() || !m_backoff.due(Clock::now()))
        return;
    openLine(round, false);
}

bool BusPoller::openLine(std::int64_t round, bool reconnecting)
{
    const OpenFailure failure = m_master.open(m_lineName);
    if (failure == OpenFailure::None) {
        m_lineCarried = false;
        // A gateway that closes new connections at once is not believed
        // open again until one carries a request; its backoff holds till then.
        if (reconnecting || m_closesAtOnce)
            return true;
        m_backoff.reset();
        m_lastOpenFailure.reset();
        // Whatever was learnt while the line was down says nothing of the sensors.
        for (Polled& sensor : m_sensors)
            sensor.health.tryAgainNow();
        m_listener.bus({.kind = BusEvent::Kind::LineOpened, .round = round, .again = m_everOpened});
        m_everOpened = true;
        return true;
    }
    m_backoff.failed(Clock::now());
    m_reconnected = false;
    const LineOpenFailure why{failure, m_master.line().gatewayProblem()};
    const bool newReason = !m_lastOpenFailure || !sameFailure(*m_lastOpenFailure, why);
    m_lastOpenFailure = why;
    m_listener.bus({.kind = BusEvent::Kind::OpenFailed,
                    .round = round,
                    .openFailure = why,
                    .newReason = newReason,
                    .retryIn = m_backoff.wait()});
    return false;
}

BusState BusPoller::stateAfterRound() const
{
    if (!lineUp())
        return BusState::LineDown;
    if (m_answered)
        return BusState::Up;
    return m_asked ? BusState::NobodyAnswers : m_state;
}

bool BusPoller::lineUp() const
{
    return m_master.line().isOpen() && !m_master.portFailed();
}

Outcome<Reading> BusPoller::read(const Polled& sensor)
{
    // An offline sensor gets one try a round it is due: whether it is back.
    RtuMaster::Settings settings = m_steady;
    if (m_settings.thinSilentSensors && sensor.health.offline())
        settings.retries = 0;
    m_master.setSettings(settings);
    SensorSession session(m_master, sensor.address);
    return session.readMeasurements();
}

std::optional<BusPoller::End> BusPoller::poll(Polled& sensor, std::int64_t round)
{
    SensorPoll polled{.address = sensor.address, .round = round, .askedAt = system_clock::now()};
    if (!lineUp()) {
        polled.kind = FailureKind::Port;
    } else {
        Outcome<Reading> reading = read(sensor);
        if (m_master.stopped())
            return End::Stopped;
        const Transaction& first = reading.failure.request.transaction;
        if (!reading.value && first.closedBeforeReply && m_lineCarried && m_backoff.due(Clock::now())) {
            // The far end closed a connection that had worked before this
            // request reached it: a new one, and the request again, once.
            m_listener.bus({.kind = BusEvent::Kind::LineLost,
                            .round = round,
                            .lineError = first.portError,
                            .reconnecting = true,
                            .firstOfKind = !std::exchange(m_reconnected, true)});
            if (openLine(round, true)) {
                reading = read(sensor);
                if (m_master.stopped())
                    return End::Stopped;
            }
        }
        m_asked = true;
        if (reading.value) {
            m_answered = true;
            polled.reading = std::move(reading.value);
            lineCarried(round);
        } else {
            polled.failure = std::move(reading.failure.request);
            polled.kind = failureKindOf(polled.failure->transaction);
            if (polled.failure->transaction.result == Transaction::Result::PortFailed)
                lineFailed(polled.failure->transaction, round);
            else
                lineCarried(round);
            if (polled.kind == FailureKind::Flood && !std::exchange(m_flooding, true))
                m_listener.bus({.kind = BusEvent::Kind::LineFlooded, .round = round, .failure = *polled.failure});
        }
    }
    if (polled.kind != FailureKind::Flood && !polled.lineDown())
        m_flooding = false;
    polled.availabilityChanged = polled.reading ? sensor.health.answered() : sensor.health.missed(round);
    polled.availability = sensor.health.availability();
    if (!m_listener.sensor(polled))
        return End::Abandoned;
    return std::nullopt;
}

void BusPoller::lineCarried(std::int64_t round)
{
    m_lineCarried = true;
    if (!std::exchange(m_closesAtOnce, false))
        return;
    m_backoff.reset();
    m_lastOpenFailure.reset();
    m_listener.bus({.kind = BusEvent::Kind::LineOpened, .round = round, .again = true});
}

void BusPoller::lineFailed(const Transaction& transaction, std::int64_t round)
{
    // A reconnection that would not open has been told, and is backed off.
    if (!m_master.line().isOpen())
        return;
    if (transaction.closedBeforeReply && !m_lineCarried) {
        // A new connection closed before it carried anything: the gateway
        // accepts and closes. Tried again less and less often.
        m_backoff.failed(Clock::now());
        m_listener.bus({.kind = BusEvent::Kind::LineLost,
                        .round = round,
                        .retryIn = m_backoff.wait(),
                        .lineError = transaction.portError,
                        .closedAtOnce = true,
                        .firstOfKind = !std::exchange(m_closesAtOnce, true)});
        return;
    }
    // Opened again at the next round, at once.
    m_backoff.reset();
    m_reconnected = false;
    m_listener.bus({.kind = BusEvent::Kind::LineLost, .round = round, .lineError = transaction.portError});
}
