#include "sim_options.h"

#include <QStringList>
#include <QTest>

namespace {

sim::ParsedOptions parse(const QStringList& args, const QByteArray& environmentDir)
{
    std::vector<std::string> arguments;
    for (const QString& arg : args)
        arguments.push_back(arg.toStdString());
    return sim::parseOptions(arguments, environmentDir.isNull() ? nullptr : environmentDir.constData());
}

}  // namespace

class TestSimOptions : public QObject {
    Q_OBJECT

private slots:
    void accepted_data();
    void accepted();
    void faultSwitches();
    void timestampsFile();
    void listenNeedsNoPortsFolder_data();
    void listenNeedsNoPortsFolder();
    void sensorsOnTheLine();
    void rejected_data();
    void rejected();
    void printsAndExits_data();
    void printsAndExits();
};

void TestSimOptions::accepted_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("environmentDir");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("baud");
    QTest::addColumn<QString>("values");

    QTest::newRow("defaults, folder from the environment")
        << QStringList{} << QByteArray("/tmp/env") << "/tmp/env" << 4 << 1 << 9600 << "";
    QTest::newRow("--dir wins over the environment")
        << QStringList{"--dir", "/tmp/mine"} << QByteArray("/tmp/env") << "/tmp/mine" << 4 << 1 << 9600 << "";
    QTest::newRow("name=value forms")
        << QStringList{"--dir=/tmp/p", "--port=7", "--address=247", "--baud=19200"} << QByteArray()
        << "/tmp/p" << 7 << 247 << 19200 << "";
    QTest::newRow("fixed values")
        << QStringList{"--dir", "/tmp/p", "--values", "2534,5000,100,101,250,3599"} << QByteArray()
        << "/tmp/p" << 4 << 1 << 9600 << "2534,5000,100,101,250,3599";
    QTest::newRow("fixed values at the register limits")
        << QStringList{"--dir", "/tmp/p", "--values", "0,65535,0,0,0,0"} << QByteArray()
        << "/tmp/p" << 4 << 1 << 9600 << "0,65535,0,0,0,0";
}

void TestSimOptions::accepted()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, environmentDir);
    QFETCH(QString, dir);
    QFETCH(int, port);
    QFETCH(int, address);
    QFETCH(int, baud);
    QFETCH(QString, values);

    const sim::ParsedOptions parsed = parse(args, environmentDir);
    QVERIFY2(parsed.options, parsed.error.c_str());
    QCOMPARE(QString::fromStdString(parsed.options->portDir), dir);
    QCOMPARE(parsed.options->port, port);
    QCOMPARE(int(parsed.options->address), address);
    QCOMPARE(parsed.options->baud, baud);
    QStringList shown;
    if (parsed.options->fixedValues) {
        for (const std::uint16_t value : *parsed.options->fixedValues)
            shown << QString::number(value);
    }
    QCOMPARE(shown.join(','), values);
}

void TestSimOptions::faultSwitches()
{
    const sim::ParsedOptions parsed =
        parse({"--dir", "/tmp/p", "--paced", "--delay", "20", "--silent", "--noise", "4", "--truncate", "3",
               "--split", "--exit-after", "2", "--verbose", "--exception", "6",
               "--own-address-answer", "--refuse-write", "13"},
              QByteArray());
    QVERIFY2(parsed.options, parsed.error.c_str());
    const sim::SimOptions& options = *parsed.options;
    QVERIFY(options.paced && options.silent && options.split && options.verbose);
    QVERIFY(options.addressAnswerFromOwnAddress);
    QVERIFY(!parse({"--dir", "/tmp/p"}, QByteArray()).options->addressAnswerFromOwnAddress);
    QCOMPARE(options.delay.count(), 20);
    QCOMPARE(options.noiseBytes, 4);
    QCOMPARE(options.truncateTo, std::optional<int>(3));
    QCOMPARE(options.exitAfter, std::optional<int>(2));
    QCOMPARE(options.exceptionCode, std::optional<std::uint8_t>(6));
    QVERIFY(!parse({"--dir", "/tmp/p"}, QByteArray()).options->exceptionCode);
    QCOMPARE(options.refusedWrite, std::optional<int>(13));
    QVERIFY(!parse({"--dir", "/tmp/p"}, QByteArray()).options->refusedWrite);
}

void TestSimOptions::listenNeedsNoPortsFolder_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("Modbus TCP, any free port") << "tcp://127.0.0.1:0" << int(sim::ListenAddress::Mode::ModbusTcp)
                                               << "127.0.0.1" << 0;
    QTest::newRow("RTU over TCP") << "rtu-over-tcp://localhost:4001" << int(sim::ListenAddress::Mode::RtuOverTcp)
                                  << "localhost" << 4001;
    QTest::newRow("IPv6") << "tcp://::1:502" << int(sim::ListenAddress::Mode::ModbusTcp) << "::1" << 502;
    // The form the sensor prints when it listens on IPv6, and the scheme as the tools take it.
    QTest::newRow("IPv6 in brackets") << "tcp://[::1]:0" << int(sim::ListenAddress::Mode::ModbusTcp) << "::1" << 0;
    QTest::newRow("the scheme in capitals")
        << "RTU-OVER-TCP://127.0.0.1:0" << int(sim::ListenAddress::Mode::RtuOverTcp) << "127.0.0.1" << 0;
}

void TestSimOptions::listenNeedsNoPortsFolder()
{
    QFETCH(QString, address);
    QFETCH(int, mode);
    QFETCH(QString, host);
    QFETCH(int, port);
    const sim::ParsedOptions parsed = parse({"--listen", address}, QByteArray());
    QVERIFY2(parsed.options && parsed.options->listen, parsed.error.c_str());
    QCOMPARE(int(parsed.options->listen->mode), mode);
    QCOMPARE(QString::fromStdString(parsed.options->listen->host), host);
    QCOMPARE(parsed.options->listen->port, port);
}

void TestSimOptions::timestampsFile()
{
    const sim::ParsedOptions parsed = parse({"--dir", "/tmp/p", "--timestamps", "/tmp/t.log"}, QByteArray());
    QVERIFY2(parsed.options, parsed.error.c_str());
    QCOMPARE(QString::fromStdString(parsed.options->timestampsPath), QStringLiteral("/tmp/t.log"));
    QVERIFY(parse({"--dir", "/tmp/p"}, QByteArray()).options->timestampsPath.empty());
}

// --sensor adds sensors beside --address, at --baud unless each names its own.
void TestSimOptions::sensorsOnTheLine()
{
    const sim::ParsedOptions parsed =
        parse({"--dir", "/tmp/p", "--sensor", "3", "--address", "2", "--sensor=7:4800"}, QByteArray());
    QVERIFY2(parsed.options, parsed.error.c_str());
    const std::vector<sim::BusSensor>& more = parsed.options->moreSensors;
    QCOMPARE(more.size(), std::size_t(2));
    QCOMPARE(int(more[0].address), 3);
    QVERIFY(!more[0].baud);
    QCOMPARE(int(more[1].address), 7);
    QCOMPARE(more[1].baud, std::optional<int>(4800));
    QVERIFY(parse({"--dir", "/tmp/p"}, QByteArray()).options->moreSensors.empty());
}

void TestSimOptions::rejected_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("environmentDir");

    QTest::newRow("no ports folder") << QStringList{} << QByteArray();
    QTest::newRow("empty environment folder") << QStringList{} << QByteArray("");
    QTest::newRow("unknown option") << QStringList{"--dir", "/tmp/p", "--fast"} << QByteArray();
    QTest::newRow("missing value") << QStringList{"--dir", "/tmp/p", "--port"} << QByteArray();
    QTest::newRow("port 0") << QStringList{"--dir", "/tmp/p", "--port", "0"} << QByteArray();
    QTest::newRow("address 0") << QStringList{"--dir", "/tmp/p", "--address", "0"} << QByteArray();
    QTest::newRow("address 248") << QStringList{"--dir", "/tmp/p", "--address", "248"} << QByteArray();
    QTest::newRow("baud not a number") << QStringList{"--dir", "/tmp/p", "--baud", "9600x"} << QByteArray();
    QTest::newRow("five values") << QStringList{"--dir", "/tmp/p", "--values", "1,2,3,4,5"} << QByteArray();
    QTest::newRow("seven values") << QStringList{"--dir", "/tmp/p", "--values", "1,2,3,4,5,6,7"} << QByteArray();
    QTest::newRow("value above 65535") << QStringList{"--dir", "/tmp/p", "--values", "1,2,3,4,5,65536"} << QByteArray();
    QTest::newRow("empty value") << QStringList{"--dir", "/tmp/p", "--values", "1,2,,4,5,6"} << QByteArray();
    QTest::newRow("negative delay") << QStringList{"--dir", "/tmp/p", "--delay", "-1"} << QByteArray();
    QTest::newRow("empty timestamps file") << QStringList{"--dir", "/tmp/p", "--timestamps="} << QByteArray();
    QTest::newRow("exit after 0") << QStringList{"--dir", "/tmp/p", "--exit-after", "0"} << QByteArray();
    QTest::newRow("exception 0") << QStringList{"--dir", "/tmp/p", "--exception", "0"} << QByteArray();
    QTest::newRow("sensor 248") << QStringList{"--dir", "/tmp/p", "--sensor", "248"} << QByteArray();
    QTest::newRow("sensor 3:") << QStringList{"--dir", "/tmp/p", "--sensor", "3:"} << QByteArray();
    QTest::newRow("sensor 3:fast") << QStringList{"--dir", "/tmp/p", "--sensor", "3:fast"} << QByteArray();
    QTest::newRow("sensor at --address's") << QStringList{"--dir", "/tmp/p", "--address", "3", "--sensor", "3:4800"}
                                           << QByteArray();
    QTest::newRow("two sensors at 5") << QStringList{"--dir", "/tmp/p", "--sensor", "5", "--sensor", "5"} << QByteArray();
    QTest::newRow("exception 256") << QStringList{"--dir", "/tmp/p", "--exception", "256"} << QByteArray();
    QTest::newRow("refused write to a measurement") << QStringList{"--dir", "/tmp/p", "--refuse-write", "5"} << QByteArray();
    QTest::newRow("refused write past the parameters") << QStringList{"--dir", "/tmp/p", "--refuse-write", "22"} << QByteArray();
    QTest::newRow("listen: no scheme") << QStringList{"--listen", "127.0.0.1:0"} << QByteArray();
    QTest::newRow("listen: another scheme") << QStringList{"--listen", "udp://127.0.0.1:0"} << QByteArray();
    QTest::newRow("listen: no port") << QStringList{"--listen", "tcp://127.0.0.1"} << QByteArray();
    QTest::newRow("listen: port 65536") << QStringList{"--listen", "tcp://127.0.0.1:65536"} << QByteArray();
    QTest::newRow("listen: no host") << QStringList{"--listen", "rtu-over-tcp://:502"} << QByteArray();
}

void TestSimOptions::rejected()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, environmentDir);
    const sim::ParsedOptions parsed = parse(args, environmentDir);
    QVERIFY(!parsed.options);
    QVERIFY(!parsed.helpRequested);
    QVERIFY(!parsed.error.empty());
}

void TestSimOptions::printsAndExits_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("help");
    QTest::addColumn<bool>("version");

    // Neither needs a ports folder, and each wins over the options around it.
    QTest::newRow("--help") << QStringList{"--help"} << true << false;
    QTest::newRow("-h before a bad value") << QStringList{"--port", "4", "-h", "--port", "0"} << true << false;
    QTest::newRow("--version") << QStringList{"--version"} << false << true;
    QTest::newRow("--version before an unknown option") << QStringList{"--version", "--fast"} << false << true;
}

void TestSimOptions::printsAndExits()
{
    QFETCH(QStringList, args);
    QFETCH(bool, help);
    QFETCH(bool, version);
    const sim::ParsedOptions parsed = parse(args, QByteArray());
    QCOMPARE(parsed.helpRequested, help);
    QCOMPARE(parsed.versionRequested, version);
    QVERIFY(!parsed.options);
}

QTEST_APPLESS_MAIN(TestSimOptions)
#include "tst_sim_options.moc"
