#include "cli/cli_run.h"

#include "bus/sensor_session.h"
#include "cli/bus_scan.h"
#include "cli/cli_options.h"
#include "cli/console.h"
#include "cli/output_format.h"
#include "cli/port_opening.h"
#include "cli/profile_command.h"
#include "cli/sensor_readings.h"
#include "cli/traffic_trace.h"
#include "english/session_words.h"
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
        console.error(asked + QStringLiteral(": ") + sessionFailureText(outcome.failure));
        return kExitDeviceFailed;
    }
    print(*outcome.value);
    return kExitDone;
}

int runCommand(const CliOptions& options, const CheckedProfile& file, RtuMaster& master, const QString& lineName,
               const StopSignals& stop, Console& console)
{
    const OutputFormatter format(options.format);
    SensorSession session(master, options.address);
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
        return readSensors(options, master, format, console);
    case Command::Watch:
        return watchSensors(options, master, lineName, stop, format, console);
    case Command::Scan:
        return scanBus(options, master, lineName, format, console);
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
    case Command::Profile:
        return runProfileCommand(options, file.profile, session, stop, console, asked);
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
    // A profile to compare or apply is checked whole before the port opens.
    const CheckedProfile file = checkProfileFile(options, console);
    if (file.refused)
        return kExitBadUsage;
    // watch stops in order on a stop signal, also while a reading waits on
    // the line: the signals wake the line's waits. profile apply stops
    // between parameters, so its line is not woken: the write in flight
    // finishes with its read-back. (Without the pipe, a stop signal ends a
    // command where it stands, as it ends every other command.)
    StopSignals stop;
    const bool applies = options.command == Command::Profile && options.profileAction == ProfileAction::Apply;
    const bool stopsInOrder = (options.command == Command::Watch || applies) && stop.install();
    const bool wakesLine = stopsInOrder && options.command == Command::Watch;
    const QString lineName = lineNameForPortName(options.portName);
    const std::unique_ptr<BusLine> line = lineForPort(lineName, wakesLine ? stop.fd() : -1);
    RtuMaster master(*line, {options.baudRate, options.timeoutMs, options.retries});
    if (options.trace)
        master.setObserver([&console](const LineEvent& event) { console.error(traceLine(event)); });
    if (options.command == Command::Scan && !options.scanBauds.empty() && !master.lineHasBaudRate()) {
        console.error(QStringLiteral("--bauds: the line through %1 has no baud of its own to try").arg(options.portName));
        return kExitBadUsage;
    }
    if (const QString failure = openPort(master, *line, options.portName, lineName); !failure.isEmpty()) {
        console.error(failure);
        return kExitPortFailed;
    }
    return runCommand(options, file, master, lineName, stop, console);
}

}  // namespace

int runCli(const QStringList& arguments, std::FILE* out, std::FILE* err)
{
    Console console(out, err);
    const int status = runCommandLine(arguments, console);
    // Whatever the command did, output that did not get out is a failure.
    return console.finish() ? status : kExitOutputFailed;
}
