// The command line, before anything is sent: what is accepted, what is
// refused and why.
#include "cli/cli_options.h"
#include "protocol/register_map.h"

#include <QTest>

namespace {

ParsedCommandLine parse(const QStringList& words)
{
    return parseCommandLine(QStringList{QStringLiteral("tv4182e-cli")} + words);
}

}  // namespace

class TestCliOptions : public QObject {
    Q_OBJECT

private slots:
    void accepted_data();
    void accepted();
    void watchSettings();
    void addressLists_data();
    void addressLists();
    void scanSettings_data();
    void scanSettings();
    void refused_data();
    void refused();
    void profileCommands();
    void helpAndVersion();
};

// Command, PARAM and the register value the window's write rule gives.
void TestCliOptions::accepted_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("parameterIndex");
    QTest::addColumn<int>("writeValue");
    QTest::addColumn<int>("newAddress");

    const int none = -1;
    QTest::newRow("read") << QStringList{"--port", "COM4", "read"} << int(Command::Read) << none << 0 << 0;
    QTest::newRow("read through a gateway")
        << QStringList{"--port", "rtu-over-tcp://[::1]:4001", "read"} << int(Command::Read) << none << 0 << 0;
    QTest::newRow("get by name") << QStringList{"--port", "COM4", "get", "illuminance.scale"} << int(Command::Get) << 9
                                 << 0 << 0;
    QTest::newRow("get by index") << QStringList{"--port", "COM4", "get", "15"} << int(Command::Get) << 15 << 0 << 0;
    QTest::newRow("get 0: read only parameters can be read") << QStringList{"--port", "COM4", "get", "0"}
                                                               << int(Command::Get) << 0 << 0 << 0;
    QTest::newRow("set -1: a negative value is no option") << QStringList{"--port", "COM4", "set", "temperature.offset", "-1"}
                                                           << int(Command::Set) << 7 << 65534 << 0;
    QTest::newRow("set -1 with options after it")
        << QStringList{"set", "7", "-1", "--port", "COM4", "--address", "3"} << int(Command::Set) << 7 << 65534 << 0;
    QTest::newRow("set -- -2000") << QStringList{"--port", "COM4", "set", "8", "--", "-2000"} << int(Command::Set) << 8
                                  << 63535 << 0;
    QTest::newRow("set -1.4: the nearest whole number") << QStringList{"--port", "COM4", "set", "8", "-1.4"}
                                                        << int(Command::Set) << 8 << 65534 << 0;
    QTest::newRow("set -32766: the lowest that reads back") << QStringList{"--port", "COM4", "set", "7", "-32766"}
                                                            << int(Command::Set) << 7 << 32769 << 0;
    QTest::newRow("set 1.5 on a scale: x10000") << QStringList{"--port", "COM4", "set", "illuminance.scale", "1.5"}
                                                << int(Command::Set) << 9 << 15000 << 0;
    QTest::newRow("set 6.5535 on a scale: x10000") << QStringList{"--port", "COM4", "set", "9", "6.5535"}
                                                   << int(Command::Set) << 9 << 65535 << 0;
    QTest::newRow("set 65535") << QStringList{"--port", "COM4", "set", "3", "65535"} << int(Command::Set) << 3 << 65535
                               << 0;
    QTest::newRow("address") << QStringList{"--port", "/dev/ttyUSB0", "address"} << int(Command::Address) << none << 0
                             << 0;
    QTest::newRow("set-address 35") << QStringList{"--port", "COM4", "set-address", "35"}
                                    << int(Command::SetAddress) << none << 0 << 35;
    QTest::newRow("params, = forms") << QStringList{"--port=COM4", "--address=247", "--baud=19200", "params"}
                                     << int(Command::Params) << none << 0 << 0;
    // The window's four baud rates, 14400 among them.
    QTest::newRow("baud 14400") << QStringList{"--port", "COM4", "--baud", "14400", "read"} << int(Command::Read)
                                << none << 0 << 0;
}

void TestCliOptions::accepted()
{
    QFETCH(QStringList, words);
    QFETCH(int, command);
    QFETCH(int, parameterIndex);
    QFETCH(int, writeValue);
    QFETCH(int, newAddress);

    const ParsedCommandLine parsed = parse(words);
    QVERIFY2(parsed.action == ParsedCommandLine::Action::Run, qPrintable(parsed.error));
    QCOMPARE(int(parsed.options.command), command);
    QCOMPARE(parsed.options.parameterIndex, parameterIndex);
    if (parsed.options.command == Command::Set)
        QCOMPARE(int(parsed.options.writeValue), writeValue);
    QCOMPARE(int(parsed.options.newAddress), newAddress);
}

void TestCliOptions::watchSettings()
{
    const ParsedCommandLine defaults = parse({"--port", "COM4", "watch"});
    QVERIFY2(defaults.action == ParsedCommandLine::Action::Run, qPrintable(defaults.error));
    const CliOptions& d = defaults.options;
    QCOMPARE(d.portName, QStringLiteral("COM4"));
    QCOMPARE(d.baudRate, 9600);
    QCOMPARE(int(d.address), 1);
    QCOMPARE(d.timeoutMs, 500);
    QCOMPARE(d.retries, 2);
    QCOMPARE(d.format, OutputFormat::Text);
    QCOMPARE(d.periodMs, 1000);
    QCOMPARE(d.count, 0);

    const ParsedCommandLine set = parse({"watch", "--period", "50", "--count", "3", "--format", "influx", "--port",
                                         "/dev/ttyUSB0", "--baud", "4800", "--address", "9", "--timeout", "2000",
                                         "--retries", "0"});
    QVERIFY2(set.action == ParsedCommandLine::Action::Run, qPrintable(set.error));
    const CliOptions& s = set.options;
    QCOMPARE(s.portName, QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(s.baudRate, 4800);
    QCOMPARE(int(s.address), 9);
    QCOMPARE(s.timeoutMs, 2000);
    QCOMPARE(s.retries, 0);
    QCOMPARE(s.format, OutputFormat::Influx);
    QCOMPARE(s.periodMs, 50);
    QCOMPARE(s.count, 3);
}

// read and watch take the sensors in the order named, each once.
void TestCliOptions::addressLists_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QList<int>>("addresses");

    QTest::newRow("none: address 1") << QStringList{"read"} << QList<int>{1};
    QTest::newRow("1,3,7") << QStringList{"--address", "1,3,7", "read"} << QList<int>{1, 3, 7};
    QTest::newRow("7,3,1: the order named") << QStringList{"--address", "7,3,1", "watch"} << QList<int>{7, 3, 1};
    QTest::newRow("1-5,9") << QStringList{"--address", "1-5,9", "read"} << QList<int>{1, 2, 3, 4, 5, 9};
    QTest::newRow("3,3: one sensor") << QStringList{"--address", "3,3", "read"} << QList<int>{3};
    QTest::newRow("3-3: one sensor") << QStringList{"--address", "3-3", "read"} << QList<int>{3};
    QTest::newRow("2-4,3: each once") << QStringList{"--address", "2-4,3", "read"} << QList<int>{2, 3, 4};
    QTest::newRow("245-247") << QStringList{"--address", "245-247", "read"} << QList<int>{245, 246, 247};
    // A list naming one address is one address, for every command.
    QTest::newRow("params at 5,5") << QStringList{"--address", "5,5", "params"} << QList<int>{5};
    QTest::newRow("set-address from 4-4") << QStringList{"--address", "4-4", "set-address", "2"} << QList<int>{4};
}

void TestCliOptions::addressLists()
{
    QFETCH(QStringList, words);
    QFETCH(QList<int>, addresses);

    const ParsedCommandLine parsed = parse(QStringList{"--port", "COM4"} + words);
    QVERIFY2(parsed.action == ParsedCommandLine::Action::Run, qPrintable(parsed.error));
    QList<int> got;
    for (const std::uint8_t address : parsed.options.addresses)
        got << address;
    QCOMPARE(got, addresses);
    QCOMPARE(int(parsed.options.address), addresses.first());
}

void TestCliOptions::scanSettings_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QList<int>>("bauds");  // empty: --baud alone
    QTest::addColumn<bool>("timeoutGiven");

    QTest::newRow("defaults") << QStringList{"scan"} << 1 << 247 << QList<int>{} << false;
    QTest::newRow("one address") << QStringList{"scan", "--from", "9", "--to", "9"} << 9 << 9 << QList<int>{} << false;
    QTest::newRow("bauds in the order given, each once")
        << QStringList{"scan", "--bauds", "19200,4800,19200,14400", "--timeout", "80"} << 1 << 247
        << QList<int>{19200, 4800, 14400}
        << true;
    QTest::newRow("influx") << QStringList{"scan", "--format", "influx", "--to", "10"} << 1 << 10 << QList<int>{}
                            << false;
}

void TestCliOptions::scanSettings()
{
    QFETCH(QStringList, words);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<int>, bauds);
    QFETCH(bool, timeoutGiven);

    const ParsedCommandLine parsed = parse(QStringList{"--port", "COM4"} + words);
    QVERIFY2(parsed.action == ParsedCommandLine::Action::Run, qPrintable(parsed.error));
    QCOMPARE(parsed.options.command, Command::Scan);
    QCOMPARE(parsed.options.scanFrom, from);
    QCOMPARE(parsed.options.scanTo, to);
    QCOMPARE(QList<int>(parsed.options.scanBauds.begin(), parsed.options.scanBauds.end()), bauds);
    QCOMPARE(parsed.options.timeoutGiven, timeoutGiven);
}

// Each refusal names what was wrong, in one line.
void TestCliOptions::refused_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("because");

    QTest::newRow("nothing") << QStringList{} << "no command";
    QTest::newRow("no command") << QStringList{"--port", "COM4"} << "no command";
    QTest::newRow("unknown command") << QStringList{"--port", "COM4", "reset"} << "reset: no such command";
    QTest::newRow("unknown option") << QStringList{"--port", "COM4", "--fast", "read"} << "fast";
    QTest::newRow("no port") << QStringList{"read"} << "--port is required";
    QTest::newRow("empty port") << QStringList{"--port=", "read"} << "--port is required";
    QTest::newRow("gateway without a port") << QStringList{"--port", "tcp://10.0.0.5", "read"}
                                            << "--port tcp://10.0.0.5: a gateway is named SCHEME://HOST:PORT";
    QTest::newRow("gateway at port 0") << QStringList{"--port", "rtu-over-tcp://10.0.0.5:0", "read"}
                                       << "the port 1 to 65535";
    QTest::newRow("gateway without a host") << QStringList{"--port", "tcp://:502", "read"} << "SCHEME://HOST:PORT";
    QTest::newRow("gateway with a path") << QStringList{"--port", "tcp://10.0.0.5:502/x", "read"}
                                         << "SCHEME://HOST:PORT";
    QTest::newRow("option without value") << QStringList{"read", "--port"} << "port";
    QTest::newRow("baud 38400") << QStringList{"--port", "COM4", "--baud", "38400", "read"}
                                << "--baud 38400: must be 4800, 9600, 14400 or 19200";
    QTest::newRow("baud 09600") << QStringList{"--port", "COM4", "--baud", "09600", "read"} << "--baud 09600";
    QTest::newRow("address 0") << QStringList{"--port", "COM4", "--address", "0", "read"}
                               << "--address 0: the address must be 1 to 247";
    QTest::newRow("address 248") << QStringList{"--port", "COM4", "--address", "248", "read"} << "--address 248";
    QTest::newRow("address -1") << QStringList{"--port", "COM4", "--address", "-1", "read"} << "--address -1";
    QTest::newRow("address 1.5") << QStringList{"--port", "COM4", "--address", "1.5", "read"} << "--address 1.5";
    // Lists: malformed, or for a command that acts on one sensor.
    QTest::newRow("list 1,,3") << QStringList{"--port", "COM4", "--address", "1,,3", "read"} << "--address 1,,3";
    QTest::newRow("list 1,248") << QStringList{"--port", "COM4", "--address", "1,248", "read"} << "--address 1,248";
    QTest::newRow("range 5-3") << QStringList{"--port", "COM4", "--address", "5-3", "read"} << "--address 5-3";
    QTest::newRow("range 1-") << QStringList{"--port", "COM4", "--address", "1-", "watch"} << "--address 1-";
    QTest::newRow("list +3") << QStringList{"--port", "COM4", "--address", "+3,4", "read"} << "--address +3,4";
    QTest::newRow("list 1, 3") << QStringList{"--port", "COM4", "--address", "1, 3", "read"} << "--address 1, 3";
    for (const QStringList& command : {QStringList{"params"}, QStringList{"get", "7"}, QStringList{"set", "7", "1"},
                                       QStringList{"address"}, QStringList{"set-address", "2"}}) {
        QTest::addRow("a list for %s", qPrintable(command.first()))
            << QStringList{"--port", "COM4", "--address", "1,3"} + command
            << "--address 1,3: " + command.first() + " acts on one sensor; give one address";
    }
    QTest::newRow("a range for params") << QStringList{"--port", "COM4", "--address", "1-2", "params"}
                                        << "params acts on one sensor";
    // scan's own options, and only for scan.
    QTest::newRow("address for scan") << QStringList{"--port", "COM4", "--address", "3", "scan"}
                                      << "--address is not for scan";
    QTest::newRow("from for read") << QStringList{"--port", "COM4", "--from", "3", "read"} << "--from is for scan only";
    QTest::newRow("bauds for watch") << QStringList{"--port", "COM4", "--bauds", "9600", "watch"}
                                     << "--bauds is for scan only";
    QTest::newRow("from 0") << QStringList{"--port", "COM4", "scan", "--from", "0"} << "--from 0: the address must be 1 to 247";
    QTest::newRow("to 248") << QStringList{"--port", "COM4", "scan", "--to", "248"} << "--to 248";
    QTest::newRow("from after to") << QStringList{"--port", "COM4", "scan", "--from", "9", "--to", "8"}
                                   << "--from 9 --to 8: the range is empty";
    QTest::newRow("bauds 9600,38400") << QStringList{"--port", "COM4", "scan", "--bauds", "9600,38400"}
                                      << "--bauds 9600,38400: each must be 4800, 9600, 14400 or 19200";
    QTest::newRow("bauds empty item") << QStringList{"--port", "COM4", "scan", "--bauds", "9600,"} << "--bauds 9600,";
    QTest::newRow("timeout 0") << QStringList{"--port", "COM4", "--timeout", "0", "read"} << "--timeout 0";
    QTest::newRow("retries 11") << QStringList{"--port", "COM4", "--retries", "11", "read"} << "--retries 11";
    QTest::newRow("format xml") << QStringList{"--port", "COM4", "--format", "xml", "read"} << "--format xml";
    QTest::newRow("influx for params") << QStringList{"--port", "COM4", "--format", "influx", "params"}
                                       << "influx is for read, watch and scan";
    QTest::newRow("period 49") << QStringList{"--port", "COM4", "watch", "--period", "49"} << "--period 49";
    QTest::newRow("period 60001") << QStringList{"--port", "COM4", "watch", "--period", "60001"} << "--period 60001";
    QTest::newRow("count 0") << QStringList{"--port", "COM4", "watch", "--count", "0"}
                             << "--count 0: must be 1 to 2147483647";
    QTest::newRow("count 2147483648: too large, not too small")
        << QStringList{"--port", "COM4", "watch", "--count", "2147483648"}
        << "--count 2147483648: must be 1 to 2147483647";
    QTest::newRow("period for read") << QStringList{"--port", "COM4", "read", "--period", "100"}
                                     << "--period is for watch only";
    QTest::newRow("read with an argument") << QStringList{"--port", "COM4", "read", "7"} << "read 7: takes no arguments";
    QTest::newRow("get without PARAM") << QStringList{"--port", "COM4", "get"} << "get: takes one argument";
    QTest::newRow("set without VALUE") << QStringList{"--port", "COM4", "set", "7"} << "set 7: takes two arguments";
    QTest::newRow("get 16") << QStringList{"--port", "COM4", "get", "16"} << "get 16: no such parameter";
    QTest::newRow("get -1") << QStringList{"--port", "COM4", "get", "-1"} << "get -1: no such parameter";
    QTest::newRow("get a wrong name") << QStringList{"--port", "COM4", "get", "temperature"} << "no such parameter";
    QTest::newRow("set the read-only parameter") << QStringList{"--port", "COM4", "set", "wind_speed.voltage", "1"}
                                                 << "set wind_speed.voltage 1: the parameter is read only";
    QTest::newRow("set 65536") << QStringList{"--port", "COM4", "set", "3", "65536"}
                               << "set wind_speed.voltage_low 65536: not a value it takes";
    QTest::newRow("set -65536") << QStringList{"--port", "COM4", "set", "7", "-65536"} << "not a value it takes";
    QTest::newRow("set 7 on a scale: fits the range, not the register")
        << QStringList{"--port", "COM4", "set", "illuminance.scale", "7"} << "not a value it takes";
    QTest::newRow("set a word") << QStringList{"--port", "COM4", "set", "7", "abc"} << "not a value it takes";
    // Values the write rule takes but the sign rule or 16 bits fold onto others.
    QTest::newRow("set 65535 on a signed one: reads back 0")
        << QStringList{"--port", "COM4", "set", "temperature.offset", "65535"}
        << "set temperature.offset 65535: not a value it takes: it would read back as 0 "
           "(temperature.offset takes -32766 to 32768)";
    QTest::newRow("set -32767 on a signed one: reads back 32768")
        << QStringList{"--port", "COM4", "set", "7", "-32767"} << "it would read back as 32768";
    QTest::newRow("set 32769 on a signed one: reads back -32766")
        << QStringList{"--port", "COM4", "set", "7", "32769"} << "it would read back as -32766";
    QTest::newRow("set -.5 on a signed one: reads back -1")
        << QStringList{"--port", "COM4", "set", "8", "-.5"} << "it would read back as -1";
    QTest::newRow("set -1 on an unsigned one: reads back 65534")
        << QStringList{"--port", "COM4", "set", "3", "-1"} << "it would read back as 65534 (wind_speed.voltage_low takes 0 to 65535)";
    QTest::newRow("set -1 on a scale: reads back 5.5535")
        << QStringList{"--port", "COM4", "set", "9", "-1"} << "it would read back as 5.5535 (illuminance.scale takes 0 to 6.5535)";
    QTest::newRow("set 1,5: the point is the only separator") << QStringList{"--port", "COM4", "set", "9", "1,5"}
                                                              << "not a value it takes";
    QTest::newRow("set-address 0") << QStringList{"--port", "COM4", "set-address", "0"}
                                   << "set-address 0: the new address must be 1 to 35";
    QTest::newRow("set-address 36: the device's rule") << QStringList{"--port", "COM4", "set-address", "36"}
                                                       << "set-address 36: the new address must be 1 to 35";
    QTest::newRow("set-address 2.5") << QStringList{"--port", "COM4", "set-address", "2.5"} << "set-address 2.5";
    QTest::newRow("profile: no such action") << QStringList{"--port", "COM4", "profile", "load", "p.json"}
                                             << "profile load: no such profile command (save, diff or apply)";
    QTest::newRow("profile: no file") << QStringList{"--port", "COM4", "profile", "save"} << "takes two arguments";
    QTest::newRow("--dry-run for diff") << QStringList{"--port", "COM4", "profile", "diff", "p.json", "--dry-run"}
                                        << "--dry-run is for profile apply only";
    QTest::newRow("--dry-run for set") << QStringList{"--port", "COM4", "--dry-run", "set", "7", "1"}
                                       << "--dry-run is for profile apply only";
    QTest::newRow("profile as CSV") << QStringList{"--port", "COM4", "--format", "csv", "profile", "save", "p.json"}
                                    << "--format csv: profile prints text only";
    QTest::newRow("profile to a list of addresses")
        << QStringList{"--port", "COM4", "--address", "1,3", "profile", "apply", "p.json"} << "--address 1,3";
}

void TestCliOptions::refused()
{
    QFETCH(QStringList, words);
    QFETCH(QString, because);

    const ParsedCommandLine parsed = parse(words);
    QCOMPARE(parsed.action, ParsedCommandLine::Action::Refuse);
    QVERIFY2(parsed.error.contains(because), qPrintable(parsed.error));
    QVERIFY(!parsed.error.contains(QLatin1Char('\n')));
}

void TestCliOptions::profileCommands()
{
    const ParsedCommandLine apply = parse({"--port", "COM4", "profile", "apply", "next.json", "--dry-run"});
    QVERIFY2(apply.action == ParsedCommandLine::Action::Run, qPrintable(apply.error));
    QCOMPARE(apply.options.command, Command::Profile);
    QCOMPARE(apply.options.profileAction, ProfileAction::Apply);
    QCOMPARE(apply.options.profilePath, QStringLiteral("next.json"));
    QVERIFY(apply.options.dryRun);
    QCOMPARE(commandDescription(apply.options), QStringLiteral("profile apply next.json"));

    const ParsedCommandLine save = parse({"--port", "COM4", "--address", "7", "profile", "save", "a.json"});
    QCOMPARE(save.options.profileAction, ProfileAction::Save);
    QCOMPARE(int(save.options.address), 7);
    QVERIFY(!save.options.dryRun);
}

void TestCliOptions::helpAndVersion()
{
    QCOMPARE(parse({"--help"}).action, ParsedCommandLine::Action::ShowHelp);
    QCOMPARE(parse({"read", "-h"}).action, ParsedCommandLine::Action::ShowHelp);
    QCOMPARE(parse({"--version"}).action, ParsedCommandLine::Action::ShowVersion);
    // Every parameter name is listed, by index.
    const QString usage = usageText();
    for (int index = 0; index < kParameterCount; ++index)
        QVERIFY(usage.contains(QStringLiteral("%1 %2\n").arg(index, 2).arg(parameterName(index))));
}

QTEST_GUILESS_MAIN(TestCliOptions)
#include "tst_cli_options.moc"
