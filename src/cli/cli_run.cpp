#include "cli/cli_run.h"

#include "cli/cli_options.h"
#include "cli/console.h"
#include "cli/lost_connection.h"
#include "cli/output_format.h"
#include "cli/sensor_session.h"
#include "cli/traffic_trace.h"
#include "cli/watch_cadence.h"
#include "link/gateway_address.h"
#include "link/line_for_port.h"
#include "link/port_naming.h"
#include "link/rtu_master.h"
#include "link/stop_signals.h"
#include "tv4182e_version.h"

namespace {

// The value or the failure of one operation, printed; the exit status it gives.
template <typename T, typename Print>
int report(Console& console, const QString& asked, const Outcome<T>& outcome, Print print)
{
    if (!outcome.value) {
        console.error(asked + QStringLiteral(": ") + outcome.failure);
        return kExitDeviceFailed;
    }
    print(*outcome.value);
    return kExitDone;
}

int watch(const CliOptions& options, SensorSession& session, const StopSignals& stop, const OutputFormatter& format,
          Console& console, const QString& asked, const Reopen& reopen)
{
    using namespace std::chrono;
    const nanoseconds period = milliseconds{options.periodMs};
    const steady_clock::time_point start = steady_clock::now();
    if (!console.data(format.readingsHeader(true)))
        return kExitOutputFailed;
    int status = kExitDone;
    std::int64_t slot = 0;
    while (options.count == 0 || slot < options.count) {
        if (!stop.waitUntil(start + period * slot))
            break;
        const system_clock::time_point due = system_clock::now();
        const Outcome<Reading> reading = readingAfterReconnect(session, reopen);
        // A reading still waiting when the stop came is abandoned, unsaid.
        if (session.stopped())
            break;
        if (reading.value) {
            // Readings that nobody can keep are not worth taking.
            if (!console.data(format.reading(*reading.value, true)))
                return kExitOutputFailed;
        } else {
            status = kExitDeviceFailed;
            if (session.portFailed() && !reopen) {
                console.error(QStringLiteral("%1, the reading of %2: %3; watch stops").arg(asked, utcTimeText(due), reading.failure));
                break;
            }
            console.error(QStringLiteral("%1, the reading of %2: %3%4")
                              .arg(asked, utcTimeText(due), reading.failure,
                                   session.portFailed() ? QStringLiteral("; connecting again for the next reading") : QString()));
        }
        const NextSlot next = nextSlot(slot, steady_clock::now() - start, period);
        const std::int64_t missed =
            options.count == 0 ? next.missed : std::min<std::int64_t>(next.missed, options.count - slot - 1);
        if (missed > 0)
            console.error(QStringLiteral("%1: missed %2 after the reading of %3, which took longer than the period")
                              .arg(asked, missed == 1 ? QStringLiteral("1 reading") : QStringLiteral("%1 readings").arg(missed), utcTimeText(due)));
        slot = next.slot;
    }
    return status;
}

int runCommand(const CliOptions& options, SensorSession& session, const StopSignals& stop, Console& console,
               const Reopen& reopen)
{
    const OutputFormatter format(options.format, options.address);
    const QString asked = QStringLiteral("%1 at address %2 on %3")
                              .arg(commandDescription(options))
                              .arg(options.command == Command::Address ? QStringLiteral("250 (the address query)")
                                                                       : QString::number(options.address))
                              .arg(options.portName);
    const auto printParameter = [&](const ParameterValue& value) {
        console.data(format.parametersHeader() + format.parameter(value));
    };
    const auto printAddress = [&](int address) { console.data(format.addressHeader() + format.address(address)); };

    switch (options.command) {
    case Command::Read:
        return report(console, asked, session.readMeasurements(), [&](const Reading& reading) {
            console.data(format.readingsHeader(false) + format.reading(reading, false));
        });
    case Command::Watch:
        return watch(options, session, stop, format, console, asked, reopen);
    case Command::Params:
        return report(console, asked, session.readParameters(), [&](const std::vector<ParameterValue>& values) {
            QString lines = format.parametersHeader();
            for (const ParameterValue& value : values)
                lines += format.parameter(value);
            console.data(lines);
        });
    case Command::Get:
        return report(console, asked, session.readParameter(options.parameterIndex), printParameter);
    case Command::Set:
        return report(console, asked, session.writeParameter(options.parameterIndex, options.writeValue),
                      printParameter);
    case Command::Address:
        return report(console, asked, session.queryAddress(), printAddress);
    case Command::SetAddress:
        return report(console, asked, session.changeAddress(options.newAddress), printAddress);
    }
    return kExitBadUsage;
}

int runCommandLine(const QStringList& arguments, Console& console)
{
    const ParsedCommandLine parsed = parseCommandLine(arguments);
    switch (parsed.action) {
    case ParsedCommandLine::Action::ShowHelp:
        console.data(usageText());
        return kExitDone;
    case ParsedCommandLine::Action::ShowVersion:
        console.data(QStringLiteral("tv4182e-cli %1\n").arg(QLatin1String(kProgramVersion)));
        return kExitDone;
    case ParsedCommandLine::Action::Refuse:
        console.error(parsed.error);
        return kExitBadUsage;
    case ParsedCommandLine::Action::Run:
        break;
    }

    const CliOptions& options = parsed.options;
    // watch stops in order on a stop signal, also while a reading waits on
    // the line: the signals wake the line's waits. (Without the pipe, a stop
    // signal ends watch where it stands, as it ends every other command.)
    StopSignals stop;
    const bool stopsInOrder = options.command == Command::Watch && stop.install();
    const QString devicePath = devicePathForPortName(options.portName);
    const std::unique_ptr<SerialLine> line = lineForPort(devicePath, stopsInOrder ? stop.fd() : -1);
    RtuMaster master(*line, {options.baudRate, options.timeoutMs, options.retries});
    if (options.trace)
        master.setObserver([&console](const LineEvent& event) { console.error(traceLine(event)); });
    if (const QString failure = openPort(master, *line, options.portName, devicePath); !failure.isEmpty()) {
        console.error(failure);
        return kExitPortFailed;
    }
    // A gateway's connection lost during watch is made again for the next reading.
    const Reopen reopen = namesGateway(devicePath)
                              ? Reopen([&] { return openPort(master, *line, options.portName, devicePath); })
                              : Reopen();
    SensorSession session(master, options.address);
    return runCommand(options, session, stop, console, reopen);
}

}  // namespace

int runCli(const QStringList& arguments, std::FILE* out, std::FILE* err)
{
    Console console(out, err);
    const int status = runCommandLine(arguments, console);
    // Whatever the command did, output that did not get out is a failure.
    return console.finish() ? status : kExitOutputFailed;
}
