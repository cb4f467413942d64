#include "cli/sensor_readings.h"

#include "bus/bus_poller.h"
#include "bus/sensor_session.h"
#include "cli/cli_run.h"
#include "english/link_words.h"
#include "english/session_words.h"
#include "link/gateway_address.h"
#include "link/rtu_master.h"
#include "link/stop_signals.h"
#include "protocol/time_text.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

std::vector<SensorSession> sessionsFor(const CliOptions& options, RtuMaster& master)
{
    std::vector<SensorSession> sessions;
    sessions.reserve(options.addresses.size());
    for (const std::uint8_t address : options.addresses)
        sessions.emplace_back(master, address);
    return sessions;
}

// "read at address 3 on COM4": what an error line names.
QString askedOf(const CliOptions& options, std::uint8_t address)
{
    return QStringLiteral("%1 at address %2 on %3").arg(commandDescription(options)).arg(address).arg(options.portName);
}

}  // namespace

int readSensors(const CliOptions& options, RtuMaster& master, const OutputFormatter& format, Console& console)
{
    if (!console.data(format.readingsHeader()))
        return kExitOutputFailed;
    int status = kExitDone;
    for (SensorSession& session : sessionsFor(options, master)) {
        const Outcome<Reading> reading = session.readMeasurements();
        if (!reading.value) {
            console.error(askedOf(options, session.address()) + QStringLiteral(": ") + sessionFailureText(reading.failure));
            status = kExitDeviceFailed;
            // Nothing more gets through a port that failed.
            if (session.portFailed())
                break;
        } else if (!console.data(format.reading(*reading.value, false))) {
            return kExitOutputFailed;
        }
    }
    return status;
}

int watchSensors(const CliOptions& options, RtuMaster& master, const QString& lineName, const StopSignals& stop,
                 const OutputFormatter& format, Console& console)
{
    if (!console.data(format.readingsHeader()))
        return kExitOutputFailed;
    const bool gateway = namesGateway(lineName);
    const QString port = portText(options.portName, lineName);
    const QString watchOn = QStringLiteral("watch on %1: ").arg(options.portName);
    int status = kExitDone;
    bool outputFailed = false;
    bool openFailureSaid = false;
    const auto sensorPolled = [&](const SensorPoll& polled) {
        if (polled.reading) {
            // Readings that nobody can keep are not worth taking.
            outputFailed = !console.data(format.reading(*polled.reading, true));
            return !outputFailed;
        }
        status = kExitDeviceFailed;
        // A line that is down was said once, by the bus's events.
        if (polled.lineDown())
            return true;
        QString said = QStringLiteral("%1, the reading of %2: %3")
                           .arg(askedOf(options, polled.address), utcTimeText(polled.askedAt),
                                requestFailureText(*polled.failure));
        if (polled.kind == FailureKind::Port)
            said += gateway ? QStringLiteral("; connecting again for the next reading")
                            : QStringLiteral("; opening it again for the next reading");
        console.error(said);
        return true;
    };
    const auto busEvent = [&](const BusEvent& event) {
        switch (event.kind) {
        case BusEvent::Kind::OpenFailed:
            if (event.newReason)
                console.error(watchOn + cannotOpenText(event.openFailure, options.portName, lineName)
                              + QStringLiteral("; trying again, less and less often, until it opens"));
            openFailureSaid = true;
            return;
        case BusEvent::Kind::LineOpened:
            // A line opened again at the first try needs no word: the failure said it would be.
            if (std::exchange(openFailureSaid, false))
                console.error(watchOn + QStringLiteral("%1 is open again").arg(port));
            return;
        case BusEvent::Kind::RoundsSkipped:
            if (event.firstSkip)
                console.error(watchOn + roundsSkippedText(options.addresses.size(), event.roundTime,
                                                          std::chrono::milliseconds{options.periodMs}));
            return;
        case BusEvent::Kind::LineLost:
            // A gateway that ends idle connections, or each after its answer,
            // or closes new ones at once, does so for good: said once.
            if (event.reconnecting && event.firstOfKind)
                console.error(watchOn + QStringLiteral("%1 closed the connection before a request (%2); connecting "
                                                       "again at once and asking again, whenever it does")
                                            .arg(port, event.lineError));
            else if (event.closedAtOnce && event.firstOfKind)
                console.error(watchOn + QStringLiteral("%1 closes each new connection before answering (%2); trying "
                                                       "again, less and less often, until one carries a request")
                                            .arg(port, event.lineError));
            return;
        case BusEvent::Kind::LineFlooded:
        case BusEvent::Kind::RoundDone:
            return;
        }
    };
    PollSettings settings{.addresses = options.addresses,
                          .period = std::chrono::milliseconds{options.periodMs},
                          .thinSilentSensors = false,
                          .rounds = options.count};
    BusPoller poller(master, lineName, std::move(settings), {sensorPolled, busEvent});
    // A reading still waiting when the stop came is abandoned, unsaid.
    poller.run(stop.fd());
    return outputFailed ? kExitOutputFailed : status;
}
