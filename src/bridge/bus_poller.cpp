#include "bridge/bus_poller.h"

#include "bridge/duration_text.h"
#include "bridge/failure_text.h"
#include "bridge/sensor_health.h"
#include "device/sensor_operations.h"
#include "english/link_words.h"
#include "link/descriptor_wait.h"
#include "link/line_for_port.h"
#include "link/port_naming.h"
#include "link/rtu_master.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

using namespace std::chrono;
using Clock = steady_clock;

// However long the period, a line that is down is tried at least this often,
// and an offline sensor at least once in this time.
constexpr milliseconds kLongestLineBackoff = seconds{30};
constexpr milliseconds kLongestSensorGap = seconds{60};

struct PolledSensor {
    std::uint8_t address;
    SensorHealth health;
};

}  // namespace

BusPoller::BusPoller(BusSettings bus, int generation, std::map<std::uint8_t, Availability> known, Listener listener)
    : m_bus(std::move(bus))
    , m_generation(generation)
    , m_known(std::move(known))
    , m_listener(std::move(listener))
    , m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

BusPoller::~BusPoller()
{
    stop();
    if (m_wake >= 0)
        ::close(m_wake);
}

void BusPoller::start()
{
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->setObjectName(QStringLiteral("bus ") + m_bus.name);
    m_thread->start();
}

void BusPoller::wake() const
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
}

void BusPoller::stop()
{
    if (!m_thread)
        return;
    wake();
    m_thread->wait();
    m_thread.reset();
}

void BusPoller::run()
{
    const QString devicePath = devicePathForPortName(m_bus.port);
    const std::unique_ptr<SerialLine> line = lineForPort(devicePath, m_wake);
    const RtuMaster::Settings steady{m_bus.baud, int(m_bus.timeout.count()), m_bus.retries, false};
    // An offline sensor gets one try a round it is due: whether it is back.
    RtuMaster::Settings probing = steady;
    probing.retries = 0;
    RtuMaster master(*line, steady);

    std::vector<PolledSensor> sensors;
    const std::int64_t longestGap = std::max<std::int64_t>(1, kLongestSensorGap / m_bus.period);
    for (const std::uint8_t address : m_bus.addresses) {
        const auto known = m_known.find(address);
        sensors.push_back({address, SensorHealth(longestGap, known == m_known.end() ? Availability::Unknown
                                                                                     : known->second)});
    }
    const auto tell = [this](BusNotice::Kind kind, const QString& text, milliseconds took = {}) {
        m_listener.notice({m_bus.name, m_generation, kind, text, took});
    };
    const auto report = [this](PolledSensor& sensor, std::int64_t round, PollOutcome outcome) {
        outcome.bus = m_bus.name;
        outcome.generation = m_generation;
        outcome.address = sensor.address;
        outcome.availabilityChanged = outcome.reading ? sensor.health.answered() : sensor.health.missed(round);
        outcome.availability = sensor.health.availability();
        m_listener.outcome(std::move(outcome));
    };

    bool lineOpen = false;
    bool lineWasDown = false;
    QString lineFailure;
    Clock::time_point nextOpen = Clock::now();
    const milliseconds firstBackoff = std::min(m_bus.period, kLongestLineBackoff);
    milliseconds openBackoff = firstBackoff;
    bool everOpened = false;
    bool overrunTold = false;
    const Clock::time_point start = Clock::now();
    std::int64_t round = 0;
    while (true) {
        if (waitForDescriptor(m_wake, POLLIN, -1, start + m_bus.period * round) != DescriptorWait::DeadlinePassed)
            return;
        const Clock::time_point roundStart = Clock::now();
        if ((!lineOpen || master.portFailed()) && roundStart >= nextOpen) {
            const OpenFailure failure = master.open(devicePath);
            if (master.stopped())
                return;
            lineOpen = failure == OpenFailure::None;
            if (lineOpen) {
                openBackoff = firstBackoff;
                for (PolledSensor& sensor : sensors)
                    sensor.health.tryAgainNow();
                if (!everOpened)
                    tell(BusNotice::Kind::LineUp, QStringLiteral("%1 is open; polling %2 every %3")
                                                      .arg(m_bus.port,
                                                           sensors.size() == 1 ? QStringLiteral("1 sensor")
                                                                               : QStringLiteral("%1 sensors").arg(sensors.size()),
                                                           durationText(m_bus.period)));
                else if (lineWasDown)
                    tell(BusNotice::Kind::LineUp, QStringLiteral("%1 is open again").arg(m_bus.port));
                everOpened = true;
                lineWasDown = false;
                lineFailure.clear();
            } else {
                const QString text = cannotOpenText(failure, *line, m_bus.port, devicePath);
                // Said when it first fails and when the reason changes, not at every try.
                if (text != lineFailure)
                    tell(BusNotice::Kind::LineDown, text + QStringLiteral("; trying again, less often, until it opens"));
                lineFailure = text;
                lineWasDown = true;
                nextOpen = Clock::now() + openBackoff;
                openBackoff = std::min(openBackoff * 2, kLongestLineBackoff);
            }
        }
        for (PolledSensor& sensor : sensors) {
            if (!sensor.health.dueAt(round))
                continue;
            PollOutcome outcome;
            if (!lineOpen || master.portFailed()) {
                outcome.reason = FailureReason::Port;
                outcome.failure = lineFailure.isEmpty() ? QStringLiteral("the line is down") : lineFailure;
                report(sensor, round, std::move(outcome));
                continue;
            }
            master.setSettings(sensor.health.offline() ? probing : steady);
            const Transaction transaction = master.transact(measurementRead(sensor.address).frame);
            if (master.stopped())
                return;
            if (transaction.result == Transaction::Result::Answer) {
                outcome.reading = SensorReading{transaction.sentAt, physicalValuesIn(measurementsIn(transaction.reply))};
            } else {
                outcome.reason = failureReasonOf(transaction);
                outcome.failure = transactionFailureText(transaction, master);
                if (transaction.result == Transaction::Result::PortFailed) {
                    // Opened again at the next round.
                    lineFailure = outcome.failure;
                    lineWasDown = true;
                    nextOpen = Clock::now();
                    tell(BusNotice::Kind::LineDown, outcome.failure + QStringLiteral("; opening it again"));
                }
            }
            report(sensor, round, std::move(outcome));
        }
        const Clock::time_point roundEnd = Clock::now();
        const auto took = duration_cast<milliseconds>(roundEnd - roundStart);
        tell(BusNotice::Kind::RoundTime, {}, took);
        // The next round is the first whose start has not passed.
        const auto elapsed = duration_cast<nanoseconds>(roundEnd - start);
        const std::int64_t firstOpen = (elapsed + nanoseconds(m_bus.period) - nanoseconds{1}) / nanoseconds(m_bus.period);
        const std::int64_t next = std::max(round + 1, firstOpen);
        if (next > round + 1 && !overrunTold) {
            overrunTold = true;
            tell(BusNotice::Kind::RoundTooLong,
                 QStringLiteral("a round of %1 sensors took %2 ms, longer than the period of %3 ms; rounds whose "
                                "time has passed are skipped (said once)")
                     .arg(sensors.size())
                     .arg(took.count())
                     .arg(m_bus.period.count()),
                 took);
        }
        round = next;
    }
}
