#include "cli/sensor_readings.h"

#include "cli/cli_run.h"
#include "cli/lost_connection.h"
#include "cli/sensor_session.h"
#include "cli/watch_cadence.h"
#include "link/rtu_master.h"
#include "link/stop_signals.h"
#include "protocol/time_text.h"

#include <algorithm>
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
            console.error(askedOf(options, session.address()) + QStringLiteral(": ") + reading.failure);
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

int watchSensors(const CliOptions& options, RtuMaster& master, const StopSignals& stop, const OutputFormatter& format,
                 Console& console, const Reopen& reopen)
{
    using namespace std::chrono;
    std::vector<SensorSession> sessions = sessionsFor(options, master);
    const nanoseconds period = milliseconds{options.periodMs};
    const steady_clock::time_point start = steady_clock::now();
    if (!console.data(format.readingsHeader()))
        return kExitOutputFailed;
    int status = kExitDone;
    bool overrunTold = false;
    std::int64_t slot = 0;
    // --count counts the rounds read, not the time slots: a skipped slot is no round.
    std::int64_t rounds = 0;
    const auto moreToRead = [&] { return options.count == 0 || rounds < options.count; };
    while (moreToRead()) {
        if (!stop.waitUntil(start + period * slot))
            break;
        const steady_clock::time_point roundStart = steady_clock::now();
        for (SensorSession& session : sessions) {
            const system_clock::time_point due = system_clock::now();
            const Outcome<Reading> reading = readingAfterReconnect(session, reopen);
            // A reading still waiting when the stop came is abandoned, unsaid.
            if (session.stopped())
                return status;
            if (reading.value) {
                // Readings that nobody can keep are not worth taking.
                if (!console.data(format.reading(*reading.value, true)))
                    return kExitOutputFailed;
                continue;
            }
            status = kExitDeviceFailed;
            const QString said = QStringLiteral("%1, the reading of %2: %3")
                                     .arg(askedOf(options, session.address()), utcTimeText(due), reading.failure);
            if (session.portFailed() && !reopen) {
                console.error(said + QStringLiteral("; watch stops"));
                return status;
            }
            console.error(session.portFailed() ? said + QStringLiteral("; connecting again for the next reading") : said);
        }
        ++rounds;
        const NextSlot next = nextSlot(slot, steady_clock::now() - start, period);
        // Said once, and only when another round is to come.
        if (next.missed > 0 && moreToRead() && !overrunTold) {
            overrunTold = true;
            const auto took = duration_cast<milliseconds>(steady_clock::now() - roundStart).count();
            console.error(QStringLiteral("watch on %1: a round of %2 took %3 ms, longer than the period of %4 ms; "
                                         "rounds whose time has passed are skipped (said once)")
                              .arg(options.portName,
                                   sessions.size() == 1 ? QStringLiteral("1 sensor")
                                                        : QStringLiteral("%1 sensors").arg(sessions.size()))
                              .arg(took)
                              .arg(options.periodMs));
        }
        slot = next.slot;
    }
    return status;
}
