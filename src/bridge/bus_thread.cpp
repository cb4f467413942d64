#include "bridge/bus_thread.h"

#include "bridge/duration_text.h"
#include "bus/bus_poller.h"
#include "english/link_words.h"
#include "english/session_words.h"
#include "link/line_for_port.h"
#include "link/port_naming.h"
#include "link/rtu_master.h"

#include <sys/eventfd.h>
#include <unistd.h>

BusThread::BusThread(BusSettings bus, int generation, std::map<std::uint8_t, Availability> known, Listener listener)
    : m_bus(std::move(bus))
    , m_generation(generation)
    , m_known(std::move(known))
    , m_listener(std::move(listener))
    , m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

BusThread::~BusThread()
{
    stop();
    if (m_wake >= 0)
        ::close(m_wake);
}

void BusThread::start()
{
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->setObjectName(QStringLiteral("bus ") + m_bus.name);
    m_thread->start();
}

void BusThread::wake() const
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
}

void BusThread::stop()
{
    if (!m_thread)
        return;
    wake();
    m_thread->wait();
    m_thread.reset();
}

void BusThread::run()
{
    const QString lineName = lineNameForPortName(m_bus.port);
    const std::unique_ptr<BusLine> line = lineForPort(lineName, m_wake);
    RtuMaster master(*line, {m_bus.baud, int(m_bus.timeout.count()), m_bus.retries, false});
    const auto tell = [this](BusNotice::Kind kind, const QString& text) {
        m_listener.notice({.bus = m_bus.name, .generation = m_generation, .kind = kind, .text = text});
    };
    // The reason the line is down, for the readings that fail meanwhile.
    QString lineFailure;
    const auto sensorPolled = [&](const SensorPoll& polled) {
        PollOutcome outcome{.bus = m_bus.name,
                            .generation = m_generation,
                            .address = polled.address,
                            .reason = polled.kind,
                            .availability = polled.availability,
                            .availabilityChanged = polled.availabilityChanged};
        if (polled.reading)
            outcome.reading = SensorReading{polled.reading->time, physicalValuesOf(polled.reading->values)};
        else if (polled.failure)
            outcome.failure = requestFailureText(*polled.failure);
        else
            outcome.failure = lineFailure.isEmpty() ? QStringLiteral("the line is down") : lineFailure;
        m_listener.outcome(std::move(outcome));
        return true;
    };
    const auto busEvent = [&](const BusEvent& event) {
        switch (event.kind) {
        case BusEvent::Kind::LineOpened:
            lineFailure.clear();
            if (event.again)
                tell(BusNotice::Kind::LineUp, QStringLiteral("%1 is open again").arg(m_bus.port));
            else
                tell(BusNotice::Kind::LineUp, QStringLiteral("%1 is open; polling %2 every %3")
                                                  .arg(m_bus.port, sensorCountText(m_bus.addresses.size()),
                                                       durationText(m_bus.period)));
            return;
        case BusEvent::Kind::OpenFailed:
            lineFailure = cannotOpenText(event.openFailure, m_bus.port, lineName);
            // Said when it first fails and when the reason changes, not at every try.
            if (event.newReason)
                tell(BusNotice::Kind::LineDown, lineFailure + QStringLiteral("; trying again, less often, until it opens"));
            return;
        case BusEvent::Kind::LineLost:
            // A gateway that ends idle connections, or each after its answer,
            // or closes new ones at once, does so for good: said once.
            if (event.reconnecting) {
                if (event.firstOfKind)
                    tell(BusNotice::Kind::LineDown,
                         QStringLiteral("%1 closed the connection before a request (%2); connecting again at once "
                                        "and asking again, whenever it does (said once)")
                             .arg(m_bus.port, event.lineError));
            } else if (event.closedAtOnce) {
                lineFailure = QStringLiteral("%1 closes each new connection before answering: %2")
                                  .arg(m_bus.port, event.lineError);
                if (event.firstOfKind)
                    tell(BusNotice::Kind::LineDown,
                         lineFailure + QStringLiteral("; trying again, less often, until a connection carries a request"));
            } else {
                lineFailure = QStringLiteral("the port failed: %1").arg(event.lineError);
                tell(BusNotice::Kind::LineDown, lineFailure + QStringLiteral("; opening it again"));
            }
            return;
        case BusEvent::Kind::LineFlooded:
            tell(BusNotice::Kind::LineDown, QStringLiteral("%1: %2; readings fail while it floods (said once)")
                                                .arg(m_bus.port, requestFailureText(event.failure)));
            return;
        case BusEvent::Kind::RoundDone:
            m_listener.notice({.bus = m_bus.name,
                               .generation = m_generation,
                               .kind = BusNotice::Kind::RoundDone,
                               .roundTime = event.roundTime,
                               .state = event.state});
            return;
        case BusEvent::Kind::RoundsSkipped:
            // Counted every time, said once.
            m_listener.notice({.bus = m_bus.name,
                               .generation = m_generation,
                               .kind = BusNotice::Kind::RoundsSkipped,
                               .text = event.firstSkip ? roundsSkippedText(m_bus.addresses.size(), event.roundTime,
                                                                           m_bus.period)
                                                       : QString(),
                               .roundTime = event.roundTime,
                               .skipped = event.skipped});
            return;
        }
    };
    PollSettings settings{.addresses = m_bus.addresses, .period = m_bus.period, .thinSilentSensors = true};
    BusPoller poller(master, lineName, std::move(settings), {sensorPolled, busEvent}, m_known);
    poller.run(m_wake);
}
