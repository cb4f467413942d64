#include "cli/cli_options.h"

#include "cli/address_list.h"

#include "device/device_bounds.h"
#include "english/bound_words.h"
#include "device/settable_value.h"
#include "link/gateway_address.h"
#include "protocol/register_map.h"

#include <QCommandLineParser>

#include <algorithm>
#include <limits>

namespace {

const QString kPort = QStringLiteral("port");
const QString kBaud = QStringLiteral("baud");
const QString kAddress = QStringLiteral("address");
const QString kTimeout = QStringLiteral("timeout");
const QString kRetries = QStringLiteral("retries");
const QString kFormat = QStringLiteral("format");
const QString kPeriod = QStringLiteral("period");
const QString kCount = QStringLiteral("count");
const QString kFrom = QStringLiteral("from");
const QString kTo = QStringLiteral("to");
const QString kBauds = QStringLiteral("bauds");

// The sensors a command acts on. Only the commands that read each sensor in
// turn take a list of addresses; the bus's scan takes none.
enum class Reach { OneSensor, SensorList, WholeBus };

struct CommandWord {
    const char* word;
    Command command;
    int arguments;
    Reach reach;
};

constexpr CommandWord kCommands[] = {
    {"read", Command::Read, 0, Reach::SensorList},
    {"watch", Command::Watch, 0, Reach::SensorList},
    {"params", Command::Params, 0, Reach::OneSensor},
    {"get", Command::Get, 1, Reach::OneSensor},
    {"set", Command::Set, 2, Reach::OneSensor},
    {"address", Command::Address, 0, Reach::OneSensor},
    {"set-address", Command::SetAddress, 1, Reach::OneSensor},
    {"scan", Command::Scan, 0, Reach::WholeBus},
    {"profile", Command::Profile, 2, Reach::OneSensor},
};

struct ProfileWord {
    const char* word;
    ProfileAction action;
};

constexpr ProfileWord kProfileActions[] = {
    {"save", ProfileAction::Save}, {"diff", ProfileAction::Diff}, {"apply", ProfileAction::Apply}};

// A negative VALUE such as -1 would read as an option. A word that reads as
// a negative number and is no option's value goes after "--", where the
// parser takes words as they are; VALUE is the last word of its command, so
// the order of the others is kept.
QStringList withNegativeNumbersLast(const QStringList& arguments, const QStringList& optionsWithValues)
{
    const auto isNegativeNumber = [](const QString& word) {
        const QStringView rest = QStringView(word).mid(word.startsWith(QLatin1String("-.")) ? 2 : 1);
        return word.startsWith(QLatin1Char('-')) && !rest.isEmpty() && rest.front().isDigit();
    };
    QStringList options;
    QStringList negatives;
    bool takesValue = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& word = arguments[i];
        if (word == QLatin1String("--")) {
            negatives += arguments.mid(i + 1);
            break;
        }
        if (!takesValue && isNegativeNumber(word)) {
            negatives << word;
            continue;
        }
        options << word;
        // "--port NAME" or "-port NAME"; "--port=NAME" carries its own value.
        QString name = word;
        while (name.startsWith(QLatin1Char('-')))
            name.remove(0, 1);
        takesValue = !takesValue && word.startsWith(QLatin1Char('-')) && optionsWithValues.contains(name);
    }
    if (!negatives.isEmpty())
        options << QStringLiteral("--") << negatives;
    return options;
}

// A decimal whole number in [lowest, highest], or nothing.
std::optional<int> wholeNumber(const QString& text, int lowest, int highest)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || value < lowest || value > highest || text.trimmed() != text || text.startsWith(QLatin1Char('+')))
        return std::nullopt;
    return value;
}

// One of the sensor's baud rates, written in decimal as they are.
bool isLineBaud(const QString& text)
{
    return isSensorBaudRate(text.toInt()) && text == QString::number(text.toInt());
}

// "the address must be 1 to 247"
QString addressRangeText()
{
    return QStringLiteral("the address must be %1 to %2").arg(kLowestAddress).arg(kHighestBusAddress);
}

// PARAM as typed: an index 0 to 15 in decimal, or a parameter's name.
std::optional<int> parameterIndexOf(const QString& word)
{
    bool isNumber = false;
    const int index = word.toInt(&isNumber, 10);
    if (isNumber && !word.startsWith(QLatin1Char('+')))
        return parameterEntry(index) ? std::optional<int>(index) : std::nullopt;
    if (const RegisterEntry* entry = parameterNamed(word))
        return indexInKind(entry->reg);
    return std::nullopt;
}

class Checker {
public:
    Checker(const QCommandLineParser& parser, ParsedCommandLine& parsed) : m_parser(parser), m_parsed(parsed) {}

    bool failed() const { return !m_parsed.error.isEmpty(); }

    void refuse(const QString& error)
    {
        if (!failed())
            m_parsed.error = error;
    }

    // The option's number, when it is set and lies in range.
    template <typename Store>
    void number(const QString& name, int lowest, int highest, const QString& rangeText, Store store)
    {
        if (failed() || !m_parser.isSet(name))
            return;
        const QString text = m_parser.value(name);
        if (const std::optional<int> value = wholeNumber(text, lowest, highest))
            store(*value);
        else
            refuse(QStringLiteral("--%1 %2: %3").arg(name, text, rangeText));
    }

private:
    const QCommandLineParser& m_parser;
    ParsedCommandLine& m_parsed;
};

// --address as the command's reach allows: one address for a command that
// acts on one sensor, a list for those that read each in turn, none for scan.
void checkAddresses(const QCommandLineParser& parser, Reach reach, const QString& command, CliOptions& options,
                    Checker& check)
{
    if (check.failed() || !parser.isSet(kAddress))
        return;
    const QString text = parser.value(kAddress);
    if (reach == Reach::WholeBus) {
        check.refuse(QStringLiteral("--address is not for %1: it tries every address from --from to --to").arg(command));
        return;
    }
    const std::optional<std::vector<std::uint8_t>> addresses =
        addressList(text, kLowestAddress, kHighestBusAddress);
    if (!addresses) {
        check.refuse(QStringLiteral("--address %1: %2, or a list such as 1,3,7 or 1-5,9").arg(text, addressRangeText()));
        return;
    }
    if (reach == Reach::OneSensor && addresses->size() > 1) {
        check.refuse(QStringLiteral("--address %1: %2 acts on one sensor; give one address").arg(text, command));
        return;
    }
    options.addresses = *addresses;
    options.address = addresses->front();
}

// scan's range and bauds, and only for scan.
void checkScanOptions(const QCommandLineParser& parser, CliOptions& options, Checker& check)
{
    const bool scan = options.command == Command::Scan;
    for (const QString& name : {kFrom, kTo, kBauds}) {
        if (!scan && parser.isSet(name))
            check.refuse(QStringLiteral("--%1 is for scan only").arg(name));
    }
    const QString range = addressRangeText();
    check.number(kFrom, kLowestAddress, kHighestBusAddress, range, [&](int v) { options.scanFrom = v; });
    check.number(kTo, kLowestAddress, kHighestBusAddress, range, [&](int v) { options.scanTo = v; });
    if (!check.failed() && options.scanTo < options.scanFrom)
        check.refuse(QStringLiteral("--from %1 --to %2: the range is empty").arg(options.scanFrom).arg(options.scanTo));
    if (check.failed() || !parser.isSet(kBauds))
        return;
    const QString text = parser.value(kBauds);
    for (const QString& baud : text.split(QLatin1Char(','))) {
        if (!isLineBaud(baud)) {
            check.refuse(QStringLiteral("--bauds %1: each must be %2").arg(text, sensorBaudsText()));
            return;
        }
        if (std::find(options.scanBauds.begin(), options.scanBauds.end(), baud.toInt()) == options.scanBauds.end())
            options.scanBauds.push_back(baud.toInt());
    }
}

// Why `set` refuses a value, in the tool's words.
QString settableRefusalText(const SettableValue& value, int index)
{
    if (value.reason == SettableReason::ReadOnly)
        return QStringLiteral("the parameter is read only (the window has no write button for it)");
    const SettableRange range = *settableRange(index);
    const QString takes = QStringLiteral("%1 takes %2 to %3")
                              .arg(parameterName(index), QString::number(range.lowest, 'g', 10),
                                   QString::number(range.highest, 'g', 10));
    if (value.reason == SettableReason::NotANumber)
        return QStringLiteral("not a value it takes (a number, a point before any decimals; %1)").arg(takes);
    if (value.registerValue)
        return QStringLiteral("not a value it takes: it would read back as %1 (%2)")
            .arg(displayText(parameterEntry(index)->display, *value.registerValue, QLocale::c()), takes);
    return QStringLiteral("not a value it takes (%1)").arg(takes);
}

void checkCommandArguments(const QStringList& words, CliOptions& options, Checker& check)
{
    const QString& command = words.first();
    switch (options.command) {
    case Command::Get:
    case Command::Set: {
        const std::optional<int> index = parameterIndexOf(words[1]);
        if (!index) {
            check.refuse(QStringLiteral("%1 %2: no such parameter (an index 0 to 15 or a name; see --help)")
                             .arg(command, words[1]));
            return;
        }
        options.parameterIndex = *index;
        if (options.command == Command::Get)
            return;
        options.valueText = words[2];
        const QString what = QStringLiteral("set %1 %2").arg(parameterName(*index), words[2]);
        // Only a value that reads back as written: the write rule and the
        // sign rule fold some others onto it. A point is the decimal separator here.
        const SettableValue value = settableValue(words[2], *index, QLocale::c());
        if (value.reason != SettableReason::Settable) {
            check.refuse(what + QStringLiteral(": ") + settableRefusalText(value, *index));
            return;
        }
        options.writeValue = *value.registerValue;
        return;
    }
    case Command::Profile:
        for (const ProfileWord& action : kProfileActions) {
            if (words[1] == QLatin1String(action.word)) {
                options.profileAction = action.action;
                options.profilePath = words[2];
                return;
            }
        }
        check.refuse(QStringLiteral("profile %1: no such profile command (save, diff or apply)").arg(words[1]));
        return;
    case Command::SetAddress:
        // The device's rule, as the window holds it.
        if (const std::optional<int> value =
                wholeNumber(words[1], std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
            value && isNewAddress(*value))
            options.newAddress = std::uint8_t(*value);
        else
            check.refuse(QStringLiteral("set-address %1: the new address must be %2 to %3")
                             .arg(words[1])
                             .arg(kLowestAddress)
                             .arg(kHighestNewAddress));
        return;
    default:
        return;
    }
}

}  // namespace

ParsedCommandLine parseCommandLine(const QStringList& arguments)
{
    ParsedCommandLine parsed;
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption trace(QStringLiteral("trace"));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"));
    parser.addOption(help);
    parser.addOption(dryRun);
    parser.addOption(version);
    parser.addOption(trace);
    const QStringList valueOptions{kPort, kBaud, kAddress, kTimeout, kRetries, kFormat, kPeriod, kCount,
                                   kFrom, kTo, kBauds};
    for (const QString& name : valueOptions)
        parser.addOption(QCommandLineOption(name, QString(), name));

    if (!parser.parse(withNegativeNumbersLast(arguments, valueOptions))) {
        parsed.error = parser.errorText() + QStringLiteral(" (see --help)");
        return parsed;
    }
    if (parser.isSet(help)) {
        parsed.action = ParsedCommandLine::Action::ShowHelp;
        return parsed;
    }
    if (parser.isSet(version)) {
        parsed.action = ParsedCommandLine::Action::ShowVersion;
        return parsed;
    }

    CliOptions& options = parsed.options;
    Checker check(parser, parsed);
    const QStringList words = parser.positionalArguments();
    if (words.isEmpty()) {
        check.refuse(QStringLiteral("no command given (see --help)"));
        return parsed;
    }
    const CommandWord* command = nullptr;
    for (const CommandWord& candidate : kCommands) {
        if (words.first() == QLatin1String(candidate.word))
            command = &candidate;
    }
    if (!command) {
        check.refuse(QStringLiteral("%1: no such command (see --help)").arg(words.first()));
        return parsed;
    }
    options.command = command->command;
    if (words.size() != 1 + command->arguments) {
        check.refuse(QStringLiteral("%1: takes %2 (see --help)")
                         .arg(words.join(QLatin1Char(' ')))
                         .arg(command->arguments == 0   ? QStringLiteral("no arguments")
                              : command->arguments == 1 ? QStringLiteral("one argument")
                                                        : QStringLiteral("two arguments")));
        return parsed;
    }

    if (!parser.isSet(kPort) || parser.value(kPort).isEmpty())
        check.refuse(QStringLiteral("--port is required: COMn or a device path"));
    options.portName = parser.value(kPort);
    if (!check.failed() && namesGateway(options.portName) && !gatewayAddress(options.portName))
        check.refuse(QStringLiteral("--port %1: a gateway is named SCHEME://HOST:PORT, the port 1 to 65535")
                         .arg(options.portName));
    options.trace = parser.isSet(trace);
    if (!check.failed() && parser.isSet(kBaud)) {
        const QString text = parser.value(kBaud);
        if (isLineBaud(text))
            options.baudRate = text.toInt();
        else
            check.refuse(QStringLiteral("--baud %1: must be %2").arg(text, sensorBaudsText()));
    }
    checkAddresses(parser, command->reach, words.first(), options, check);
    check.number(kTimeout, kShortestTimeoutMs, kLongestTimeoutMs,
                 QStringLiteral("must be %1 to %2 ms").arg(kShortestTimeoutMs).arg(kLongestTimeoutMs), [&](int v) {
        options.timeoutMs = v;
        options.timeoutGiven = true;
    });
    check.number(kRetries, 0, kMostRetries, QStringLiteral("must be 0 to %1").arg(kMostRetries),
                 [&](int v) { options.retries = v; });
    if (!check.failed() && parser.isSet(kFormat)) {
        if (const std::optional<OutputFormat> format = outputFormatNamed(parser.value(kFormat)))
            options.format = *format;
        else
            check.refuse(QStringLiteral("--format %1: must be text, csv, jsonl or influx").arg(parser.value(kFormat)));
    }

    const bool watch = options.command == Command::Watch;
    for (const QString& name : {kPeriod, kCount}) {
        if (!watch && parser.isSet(name))
            check.refuse(QStringLiteral("--%1 is for watch only").arg(name));
    }
    check.number(kPeriod, kShortestPeriodMs, kLongestPeriodMs,
                 QStringLiteral("must be %1 to %2 ms").arg(kShortestPeriodMs).arg(kLongestPeriodMs),
                 [&](int v) { options.periodMs = v; });
    check.number(kCount, 1, std::numeric_limits<int>::max(),
                 QStringLiteral("must be 1 to %1").arg(std::numeric_limits<int>::max()),
                 [&](int v) { options.count = v; });
    checkScanOptions(parser, options, check);
    if (options.format == OutputFormat::Influx && command->reach == Reach::OneSensor)
        check.refuse(QStringLiteral("--format influx is for read, watch and scan"));
    if (options.command == Command::Profile && parser.isSet(kFormat) && options.format != OutputFormat::Text)
        check.refuse(QStringLiteral("--format %1: profile prints text only").arg(parser.value(kFormat)));

    if (!check.failed())
        checkCommandArguments(words, options, check);
    options.dryRun = parser.isSet(dryRun);
    if (options.dryRun && !(options.command == Command::Profile && options.profileAction == ProfileAction::Apply))
        check.refuse(QStringLiteral("--dry-run is for profile apply only"));
    if (!check.failed())
        parsed.action = ParsedCommandLine::Action::Run;
    return parsed;
}

QString commandDescription(const CliOptions& options)
{
    switch (options.command) {
    case Command::Read:
        return QStringLiteral("read");
    case Command::Watch:
        return QStringLiteral("watch");
    case Command::Params:
        return QStringLiteral("params");
    case Command::Get:
        return QStringLiteral("get ") + parameterName(options.parameterIndex);
    case Command::Set:
        return QStringLiteral("set %1 %2").arg(parameterName(options.parameterIndex), options.valueText);
    case Command::Address:
        return QStringLiteral("address");
    case Command::SetAddress:
        return QStringLiteral("set-address %1").arg(options.newAddress);
    case Command::Scan:
        return QStringLiteral("scan");
    case Command::Profile: {
        const QString action = options.profileAction == ProfileAction::Save   ? QStringLiteral("save")
                               : options.profileAction == ProfileAction::Diff ? QStringLiteral("diff")
                                                                              : QStringLiteral("apply");
        return QStringLiteral("profile %1 %2").arg(action, options.profilePath);
    }
    }
    return {};
}

QString usageText()
{
    QString text = QStringLiteral(
        "usage: tv4182e-cli [options] COMMAND [ARGS]\n"
        "\n"
        "The TV4182E sensor from a terminal, a script or a data logger, over a\n"
        "Modbus RTU serial line.\n"
        "\n"
        "  --port PORT        COMn (opened as the window opens it) or a device path; required.\n"
        "                     Or a serial-to-Ethernet gateway: tcp://HOST:PORT speaks Modbus TCP,\n"
        "                     rtu-over-tcp://HOST:PORT sends the RTU frames over TCP (--baud is\n"
        "                     then the gateway's business)\n"
        "  --baud N           %1 (default 9600); 8 data bits, no parity, 1 stop bit\n"
        "  --address N        the sensor's bus address, %2 to %3 (default 1); for read and\n"
        "                     watch a list such as 1,3,7 or 1-5,9, read in turn in that order\n"
        "  --timeout MS       how long to wait for a reply (default 500; scan: from the baud,\n"
        "                     the frames' time on the line and a sensor's turnaround; through\n"
        "                     tcp:// up to 1000 for the gateway's own answer; through\n"
        "                     rtu-over-tcp:// 200)\n"
        "  --retries N        further tries after a timeout or a damaged reply (default 2)\n"
        "  --format F         text (default), csv, jsonl, influx (influx: read, watch and scan)\n"
        "  --trace            every frame on the line, one line each on stderr:\n"
        "                     trace TIME -> N bytes: HEX (the request's kind at its address)\n"
        "                     trace TIME <- N bytes: HEX (verdict, MS ms after its request)\n"
        "                     trace TIME <- N bytes: HEX (noise, nothing asked)\n"
        "                     verdicts: reply; exception NN: its meaning; a reply to another\n"
        "                     request; a reply from address N; damaged; cut short; noise;\n"
        "                     nothing (the try timed out); \"after N bytes of noise\" where\n"
        "                     noise came ahead of the frame\n"
        "\n"
        "  read               the six measurements, once\n"
        "  watch              the six measurements every --period MS (default 1000; %4 to %5),\n"
        "                     --count N rounds or until interrupted; with several addresses,\n"
        "                     each sensor in turn every period. A round reads each sensor once;\n"
        "                     one that overruns is followed at once, one whose whole period passed\n"
        "                     is skipped and not counted; a failed port is opened again\n"
        "  params             the sixteen calibration parameters\n"
        "  get PARAM          one parameter\n"
        "  set PARAM VALUE    write one parameter, then read it back and compare; only a value that\n"
        "                     reads back as itself: -32766 to 32768 signed, 0 to 65535 unsigned,\n"
        "                     0 to 6.5535 for a scale\n"
        "  address            ask the device for its address (function 0x25 sent to address 250);\n"
        "                     every sensor on the line answers it: alone on the line only\n"
        "  set-address NEW    change the address from --address to NEW (%2 to %6), then confirm it\n"
        "  scan               a measurement read at every address and baud, one line for each\n"
        "                     sensor found (its address, baud and six values); a progress\n"
        "                     line on stderr while it is a terminal\n"
        "    --from A         the first address tried (default 1)\n"
        "    --to B           the last address tried (default %3)\n"
        "    --bauds LIST     the bauds tried in turn, e.g. 4800,9600,19200 (default --baud)\n"
        "  profile save FILE  read the sixteen parameters and keep them in FILE (JSON): a regular\n"
        "                     file or a new name\n"
        "  profile diff FILE  each writable parameter whose value differs: sensor, then FILE;\n"
        "                     status 1 when any differs\n"
        "  profile apply FILE [--dry-run]\n"
        "                     check all of FILE first (a bad file: status 2, nothing written),\n"
        "                     then write only the parameters that differ, each read back and\n"
        "                     compared; --dry-run says what would be written and writes nothing.\n"
        "                     A stop signal ends it between parameters (status 1)\n"
        "  --help, --version\n"
        "\n"
        "PARAM is an index 0 to 15 or a name:\n")
                       .arg(sensorBaudsText())
                       .arg(kLowestAddress)
                       .arg(kHighestBusAddress)
                       .arg(kShortestPeriodMs)
                       .arg(kLongestPeriodMs)
                       .arg(kHighestNewAddress);
    for (int index = 0; index < kParameterCount; ++index)
        text += QStringLiteral("  %1 %2\n").arg(index, 2).arg(parameterName(index));
    text += QStringLiteral(
        "\n"
        "Exit status: 0 done (scan: a sensor found); 1 the device did not answer (with several\n"
        "addresses: any one of them; scan: none found), answered damaged after all\n"
        "retries, answered with an exception, the line would not fall quiet, or read\n"
        "back a different value after set or profile apply, a stop signal ended profile\n"
        "apply, a parameter differs (profile diff), or FILE could not be written (profile\n"
        "save);\n"
        "2 bad usage, a bad value or a bad profile file (nothing sent); 3 the port could\n"
        "not be opened (or the gateway's connection could not be made).\n");
    return text;
}
