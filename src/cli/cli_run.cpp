#include "cli/cli_run.h"

#include "cli/cli_options.h"
#include "cli/output_format.h"
#include "cli/rtu_master.h"
#include "cli/sensor_session.h"
#include "cli/stop_signals.h"
#include "cli/watch_cadence.h"
#include "link/port_naming.h"
#include "tv4182e_version.h"

namespace {

// Data to stdout, one flushed write at a time, so that a pipe sees each line
// as it comes; errors to stderr, one line each, named after the program.
class Console {
public:
    Console(std::FILE* out, std::FILE* err) : m_out(out), m_err(err) {}

    void data(const QString& lines) const
    {
        if (lines.isEmpty())
            return;
        const QByteArray bytes = lines.toUtf8();
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), m_out);
        std::fflush(m_out);
    }

    void error(const QString& line) const
    {
        const QByteArray bytes = (QStringLiteral("tv4182e-cli: ") + line + QLatin1Char('\n')).toUtf8();
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), m_err);
        std::fflush(m_err);
    }

private:
    std::FILE* m_out;
    std::FILE* m_err;
};

// The value or the failure of one operation, printed; the exit status it gives.
template <typename T, typename Print>
int report(const Console& console, const QString& asked, const Outcome<T>& outcome, Print print)
{
    if (!outcome.value) {
        console.error(asked + QStringLiteral(": ") + outcome.failure);
        return kExitDeviceFailed;
    }
    print(*outcome.value);
    return kExitDone;
}

int watch(const CliOptions& options, SensorSession& session, const OutputFormatter& format, const Console& console,
          const QString& asked)
{
    using namespace std::chrono;
    StopSignals stop;
    const nanoseconds period = milliseconds{options.periodMs};
    const steady_clock::time_point start = steady_clock::now();
    console.data(format.readingsHeader(true));
    int status = kExitDone;
    std::int64_t slot = 0;
    while (options.count == 0 || slot < options.count) {
        if (!stop.waitUntil(start + period * slot))
            break;
        const system_clock::time_point due = system_clock::now();
        const Outcome<Reading> reading = session.readMeasurements();
        if (reading.value)
            console.data(format.reading(*reading.value, true));
        else {
            status = kExitDeviceFailed;
            if (session.portFailed()) {
                console.error(QStringLiteral("%1, the reading of %2: %3; watch stops").arg(asked, utcTimeText(due), reading.failure));
                break;
            }
            console.error(QStringLiteral("%1, the reading of %2: %3").arg(asked, utcTimeText(due), reading.failure));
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

int runCommand(const CliOptions& options, SensorSession& session, const Console& console)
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
        return watch(options, session, format, console, asked);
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
        return report(console, asked, session.writeParameter(options.parameterIndex, options.writeFrame),
                      printParameter);
    case Command::Address:
        return report(console, asked, session.queryAddress(), printAddress);
    case Command::SetAddress:
        return report(console, asked, session.changeAddress(options.newAddress), printAddress);
    }
    return kExitBadUsage;
}

}  // namespace

int runCli(const QStringList& arguments, std::FILE* out, std::FILE* err)
{
    const Console console(out, err);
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
    RtuMaster master({options.baudRate, options.timeoutMs, options.retries});
    const QString devicePath = devicePathForPortName(options.portName);
    const CommControl::OpenFailure failure = master.open(devicePath);
    if (failure != CommControl::OpenFailure::None) {
        const QString port =
            devicePath == options.portName ? devicePath : QStringLiteral("%1 (%2)").arg(options.portName, devicePath);
        console.error(QStringLiteral("cannot open %1: %2").arg(port, openFailureText(failure)));
        return kExitPortFailed;
    }
    SensorSession session(master, options.address);
    return runCommand(options, session, console);
}
