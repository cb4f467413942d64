// tv4182e-cli against several virtual sensors on one line over a pty: each
// sensor read in turn and tagged, one silent or at another baud, the scan,
// and the address query drawing every sensor at once.
#include "cli_with_sensor.h"
#include "support/pty_pair.h"

#include <QTest>

namespace {

const QStringList kOnCom4{"--port", "COM4"};
const QStringList kValues{"--values", "2129,5828,4129,101,241,2792"};
// Address 1 and 3 at 9600, 7 at 4800.
const QStringList kThreeSensors = kValues + QStringList{"--address", "1", "--sensor", "3", "--sensor", "7:4800"};
const QStringList kShortWaits{"--timeout", "100", "--retries", "0"};

// The address of each CSV line after the header, in order; with a baud
// column, "address@baud".
QStringList csvAddresses(const QByteArray& out, bool withBaud = false)
{
    QStringList addresses;
    const QList<QByteArray> lines = out.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> columns = lines[i].split(',');
        if (columns.size() > 2)
            addresses << QString::fromUtf8(withBaud ? columns[1] + '@' + columns[2] : columns[1]);
    }
    return addresses;
}

}  // namespace

class TestCliOnABus : public QObject {
    Q_OBJECT

private slots:
    void eachSensorInTurn_data();
    void eachSensorInTurn();
    void roundsLongerThanThePeriodSaidOnce();
    void everyFormatCarriesTheAddress_data();
    void everyFormatCarriesTheAddress();
    void scanFindsTheSensors_data();
    void scanFindsTheSensors();
    void scanRetriesADamagedReply();
    void scanHearsAnAnswerAfterItsTimeout();
    void scanProgressOnATerminal();
    void addressQueryOnASharedLine_data();
    void addressQueryOnASharedLine();
};

void TestCliOnABus::eachSensorInTurn_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("printed");  // the addresses read, in order
    QTest::addColumn<QStringList>("failed");   // the addresses said on stderr, in order

    QTest::newRow("3,1: the list's order") << QStringList{"--address", "3,1", "read"} << 0 << QStringList{"3", "1"}
                                           << QStringList{};
    QTest::newRow("1-3: 2 silent, the others read")
        << QStringList{"--address", "1-3", "read"} << 1 << QStringList{"1", "3"} << QStringList{"2"};
    QTest::newRow("1,7: 7 at another baud is silent")
        << QStringList{"--address", "1,7", "read"} << 1 << QStringList{"1"} << QStringList{"7"};
    QTest::newRow("1,7 at 4800: 7 alone hears") << QStringList{"--baud", "4800", "--address", "1,7", "read"} << 1
                                                << QStringList{"7"} << QStringList{"1"};
    QTest::newRow("3,3: one sensor") << QStringList{"--address", "3,3", "read"} << 0 << QStringList{"3"}
                                     << QStringList{};
    QTest::newRow("watch 3,1 twice: rounds in order")
        << QStringList{"--address", "3,1", "watch", "--period", "300", "--count", "2"} << 0
        << QStringList{"3", "1", "3", "1"} << QStringList{};
    QTest::newRow("watch 1,5 twice: 5 silent in each round")
        << QStringList{"--address", "1,5", "watch", "--period", "500", "--count", "2"} << 1
        << QStringList{"1", "1"} << QStringList{"5", "5"};
}

void TestCliOnABus::eachSensorInTurn()
{
    QFETCH(QStringList, words);
    QFETCH(int, status);
    QFETCH(QStringList, printed);
    QFETCH(QStringList, failed);
    LoggingSensor sensor(kThreeSensors);
    QVERIFY(sensor.started());

    const CliRun run = runCli(kOnCom4 + kShortWaits + QStringList{"--format", "csv"} + words);
    VERIFY_RUN(run, status);
    QVERIFY2(run.out.startsWith("time,address,temperature,"), run.out.constData());
    QCOMPARE(csvAddresses(run.out), printed);
    QStringList said;
    for (const QByteArray& line : run.errorLines()) {
        const QRegularExpressionMatch match =
            whole("tv4182e-cli: (?:read|watch) at address (\\d+) on COM4(?:, the reading of " + kTime
                  + ")?: no reply within 100 ms \\(1 try\\)")
                .match(QString::fromUtf8(line));
        QVERIFY2(match.hasMatch(), line.constData());
        said << match.captured(1);
    }
    QCOMPARE(said, failed);
}

// A silent sensor makes every round longer than the period: said once, the
// rounds whose time passed skipped, every round still read in full, and
// --count counts the rounds read.
void TestCliOnABus::roundsLongerThanThePeriodSaidOnce()
{
    LoggingSensor sensor(kThreeSensors);
    QVERIFY(sensor.started());

    const CliRun run = runCli(kOnCom4 + kShortWaits
                              + QStringList{"--format", "csv", "--address", "1,5", "watch", "--period", "100", "--count", "6"});
    VERIFY_RUN(run, 1);
    const QStringList read = csvAddresses(run.out);
    int timeouts = 0;
    int overruns = 0;
    for (const QByteArray& line : run.errorLines()) {
        if (line.contains("watch at address 5 on COM4, the reading of "))
            ++timeouts;
        else if (whole("tv4182e-cli: watch on COM4: a round of 2 sensors took \\d+ ms, longer than the period of 100 ms; "
                       "rounds whose whole period has passed are skipped \\(said once\\)")
                     .match(QString::fromUtf8(line))
                     .hasMatch())
            ++overruns;
        else
            QFAIL(line.constData());
    }
    QCOMPARE(overruns, 1);
    QCOMPARE(timeouts, 6);
    QCOMPARE(read, QStringList(6, QStringLiteral("1")));
}

void TestCliOnABus::everyFormatCarriesTheAddress_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("printed");  // a pattern of the whole output for sensors 3 then 1

    const QString values = QStringLiteral("temperature=21\\.29,humidity=58\\.28,illuminance=41290,pressure=101,"
                                          "wind_speed=2\\.41,wind_direction=279\\.2 \\d{19}\n");
    QTest::newRow("influx: a tag") << "influx"
                                   << "tv4182e,address=3 " + values + "tv4182e,address=1 " + values;
    const QString json = QStringLiteral(",\"temperature\":21\\.29,.*,\"wind_direction\":279\\.2\\}\n");
    QTest::newRow("jsonl: a member") << "jsonl"
                                     << "\\{\"time\":\"" + kTime + "\",\"address\":3" + json + "\\{\"time\":\"" + kTime
                                            + "\",\"address\":1" + json;
    const QString text = QStringLiteral("temperature +21\\.29 ℃\n(?:.+\n){5}\n");
    QTest::newRow("text: a heading") << "text" << "address +3\n" + text + "address +1\n" + text;
}

void TestCliOnABus::everyFormatCarriesTheAddress()
{
    QFETCH(QString, format);
    QFETCH(QString, printed);
    LoggingSensor sensor(kThreeSensors);
    QVERIFY(sensor.started());

    const CliRun run = runCli(kOnCom4 + QStringList{"--address", "3,1", "--format", format, "read"});
    VERIFY_RUN(run, 0);
    QVERIFY2(whole(printed).match(QString::fromUtf8(run.out)).hasMatch(), run.out.constData());
    QCOMPARE(sensor.requestsSeen(), 2);
}

// The set found, by baud in the order given, then by address; nothing on
// stderr, which is no terminal here.
void TestCliOnABus::scanFindsTheSensors_data()
{
    QTest::addColumn<QStringList>("sensors");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("found");

    QTest::newRow("two at 9600 among 1 to 12")
        << QStringList{"--address", "2", "--sensor", "11"} << QStringList{"--to", "12"} << 0
        << QStringList{"2@9600", "11@9600"};
    QTest::newRow("--baud 4800: only the one at 4800")
        << QStringList{"--address", "2", "--sensor", "5:4800"} << QStringList{"--baud", "4800", "--to", "6"} << 0
        << QStringList{"5@4800"};
    QTest::newRow("three bauds")
        << QStringList{"--address", "2", "--sensor", "5:4800", "--sensor", "3:19200"}
        << QStringList{"--to", "6", "--bauds", "19200,9600,4800"} << 0 << QStringList{"3@19200", "2@9600", "5@4800"};
    // 14400 has no termios constant: the port sets it as a custom rate, and
    // the virtual sensor reads it back from the line.
    QTest::newRow("14400 among the bauds")
        << QStringList{"--address", "2", "--sensor", "3:14400"} << QStringList{"--to", "4", "--bauds", "14400,9600"} << 0
        << QStringList{"3@14400", "2@9600"};
    QTest::newRow("nobody in the range") << QStringList{"--address", "20"} << QStringList{"--from", "15", "--to", "19"}
                                         << 1 << QStringList{};
}

void TestCliOnABus::scanFindsTheSensors()
{
    QFETCH(QStringList, sensors);
    QFETCH(QStringList, words);
    QFETCH(int, status);
    QFETCH(QStringList, found);
    LoggingSensor sensor(kValues + sensors);
    QVERIFY(sensor.started());

    const CliRun run = runCli(kOnCom4 + QStringList{"--format", "csv", "scan"} + words);
    VERIFY_RUN(run, status);
    QVERIFY2(run.out.startsWith("time,address,baud,temperature,"), run.out.constData());
    QCOMPARE(csvAddresses(run.out, true), found);
    QVERIFY2(run.err.isEmpty(), run.err.constData());
}

// A sensor whose replies always come back cut short: tried with the usual
// retries, said on stderr; the silent addresses get one request each.
void TestCliOnABus::scanRetriesADamagedReply()
{
    VirtualSensorProcess sensor({"--address", "3", "--truncate", "9", "--verbose"});
    QVERIFY(sensor.start());

    const CliRun run = runCli(kOnCom4 + QStringList{"--retries", "2", "--format", "csv", "scan", "--to", "5"});
    VERIFY_RUN(run, 1);
    QCOMPARE(csvAddresses(run.out), QStringList{});
    QCOMPARE(run.errorLines().size(), 1);
    QVERIFY2(run.err.contains("scan on COM4, address 3 at 9600 baud: only damaged replies (3 tries)"),
             run.err.constData());
    // Its log comes through its stderr as it goes.
    QTRY_COMPARE(sensor.requestsLogged(), 4 + 3);
}

// A sensor that answers after the scan's timeout: its answer arrives while
// the next address is asked. It is found all the same, and stderr says what
// timeout to try; the address asked meanwhile is not blamed for it.
void TestCliOnABus::scanHearsAnAnswerAfterItsTimeout()
{
    LoggingSensor sensor(kValues + QStringList{"--address", "3", "--delay", "70"});
    QVERIFY(sensor.started());

    const CliRun run = runCli(kOnCom4 + QStringList{"--timeout", "40", "--format", "csv", "scan", "--to", "6"});
    VERIFY_RUN(run, 0);
    QCOMPARE(csvAddresses(run.out, true), QStringList{"3@9600"});
    QCOMPARE(run.errorLines().size(), 1);
    const QString said = QString::fromUtf8(run.err);
    QVERIFY2(whole("tv4182e-cli: scan on COM4: address 3 answered after the timeout; try --timeout \\d+0\n").match(said).hasMatch(),
             run.err.constData());
}

// While stderr is a terminal, one progress line there, written over and
// cleared at the end; stdout carries the data as ever.
void TestCliOnABus::scanProgressOnATerminal()
{
    LoggingSensor sensor(kValues + QStringList{"--address", "2"});
    QVERIFY(sensor.started());
    PtyPair terminal;
    QVERIFY(terminal.isValid());

    const CliRun run = runCli(kOnCom4 + QStringList{"--format", "csv", "scan", "--to", "3", "--bauds", "9600,4800"},
                              [&terminal](QProcess& process) { process.setStandardErrorFile(terminal.slavePath()); });
    VERIFY_RUN(run, 0);
    QCOMPARE(csvAddresses(run.out, true), QStringList{"2@9600"});
    const QByteArray shown = terminal.receivedFromPort();
    for (const QByteArray& line : {QByteArray("\rscan: address 1, 1 of 3, at 9600 baud (baud 1 of 2); 0 found\x1b[K"),
                                   QByteArray("\rscan: address 3, 3 of 3, at 9600 baud (baud 1 of 2); 1 found\x1b[K"),
                                   QByteArray("\rscan: address 3, 3 of 3, at 4800 baud (baud 2 of 2); 1 found\x1b[K")})
        QVERIFY2(shown.contains(line), shown.constData());
    QVERIFY2(shown.endsWith("\r\x1b[K"), shown.constData());
}

// Every sensor at the line's baud answers the address query at once.
void TestCliOnABus::addressQueryOnASharedLine_data()
{
    QTest::addColumn<QStringList>("sensors");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("printed");

    QTest::newRow("3 and 7 at 9600: a collision") << QStringList{"--address", "3", "--sensor", "7"} << 1 << QByteArray();
    QTest::newRow("7 at 4800 does not hear: 3 alone")
        << QStringList{"--address", "3", "--sensor", "7:4800"} << 0 << QByteArray("address\n3\n");
}

void TestCliOnABus::addressQueryOnASharedLine()
{
    QFETCH(QStringList, sensors);
    QFETCH(int, status);
    QFETCH(QByteArray, printed);
    LoggingSensor sensor(sensors);
    QVERIFY(sensor.started());

    const CliRun run = runCli(kOnCom4 + QStringList{"--timeout", "200", "--format", "csv", "address"});
    VERIFY_RUN(run, status);
    QCOMPARE(run.out, printed);
    if (status == 0)
        return;
    QCOMPARE(run.errorLines().size(), 1);
    QVERIFY2(run.err.contains("address at address 250 (the address query) on COM4: only damaged replies (3 tries)"),
             run.err.constData());
    QVERIFY2(run.err.contains("several sensors may share the line and answer it at once: find each with scan"),
             run.err.constData());
}

QTEST_GUILESS_MAIN(TestCliOnABus)
#include "tst_cli_on_a_bus.moc"
