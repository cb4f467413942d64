// tv4182e-cli itself against the virtual sensor over a pty: every command and
// format, writes read back, the address, the sensor's faults, exceptions,
// and command lines that must send nothing.
#include "cli_with_sensor.h"
#include "link/qt_comm_control.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTest>

#include <csignal>
#include <unistd.h>

namespace {

const QStringList kValues{"--values", "2129,5828,4129,101,241,2792"};
const QStringList kOnCom4{"--port", "COM4"};
constexpr int kLineWaitMs = 10000;

// The end of the line for a port this test holds: named as the system names
// this process, with its id.
QByteArray heldByThisProcess()
{
    QFile comm(QStringLiteral("/proc/self/comm"));
    if (!comm.open(QIODevice::ReadOnly))
        return "/proc/self/comm unreadable";
    return ": the port is in use by another program (" + comm.readAll().trimmed() + ", process "
           + QByteArray::number(QCoreApplication::applicationPid()) + ")\n";
}

}  // namespace

class TestCliWithSensor : public QObject {
    Q_OBJECT

private slots:
    void readInEveryFormat_data();
    void readInEveryFormat();
    void traceTellsEveryFrame_data();
    void traceTellsEveryFrame();
    void watchTakesCountReadings_data();
    void watchTakesCountReadings();
    void watchStopsCleanlyOnSignal_data();
    void watchStopsCleanlyOnSignal();
    void watchStopsAtOnceWhileReadingsWait_data();
    void watchStopsAtOnceWhileReadingsWait();
    void watchGoesOnThroughTimeouts();
    void watchOpensAFailedPortAgain();
    void parametersInEveryFormat_data();
    void parametersInEveryFormat();
    void writtenValueReadsBack_data();
    void writtenValueReadsBack();
    void addressQueryAndChange();
    void addressAnswerFromTheSensorsOwnAddress();
    void echoesByteByByte();
    void faultsTheMasterRidesOut_data();
    void faultsTheMasterRidesOut();
    void faultsThatFail_data();
    void faultsThatFail();
    void errorLinesStayShortOnABabblingLine_data();
    void errorLinesStayShortOnABabblingLine();
    void outputThatCannotBeWritten_data();
    void outputThatCannotBeWritten();
    void lateReplyLeftForTheNextRun();
    void exceptionsAreReportedNotRetried_data();
    void exceptionsAreReportedNotRetried();
    void badCommandLinesSendNothing_data();
    void badCommandLinesSendNothing();
    void portThatCannotBeOpened();
    void portHeldByAnotherProgram();
    void portHeldUnderAnotherName_data();
    void portHeldUnderAnotherName();
    void helpAndVersion();
};

void TestCliWithSensor::readInEveryFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("printed");  // a pattern of the whole output

    QTest::newRow("text") << "text"
                          << "address +1\ntemperature +21\\.29 ℃\nhumidity +58\\.28 %Rh\nilluminance +41290 Lux\n"
                             "pressure +101 kPa\nwind_speed +2\\.41 m/s\nwind_direction +279\\.2 °\n\n";
    QTest::newRow("csv") << "csv"
                         << "time,address,temperature,humidity,illuminance,pressure,wind_speed,wind_direction\n"
                            + kTime + ",1,21\\.29,58\\.28,41290,101,2\\.41,279\\.2\n";
    QTest::newRow("jsonl") << "jsonl"
                           << "\\{\"time\":\"" + kTime
                                  + "\",\"address\":1,\"temperature\":21\\.29,\"humidity\":58\\.28,\"illuminance\":41290,"
                                    "\"pressure\":101,\"wind_speed\":2\\.41,\"wind_direction\":279\\.2\\}\n";
    QTest::newRow("influx") << "influx"
                            << "tv4182e,address=1 temperature=21\\.29,humidity=58\\.28,illuminance=41290,pressure=101,"
                               "wind_speed=2\\.41,wind_direction=279\\.2 \\d{19}\n";
}

void TestCliWithSensor::readInEveryFormat()
{
    QFETCH(QString, format);
    QFETCH(QString, printed);
    LoggingSensor sensor(kValues);
    QVERIFY(sensor.started());

    const CliRun run = runCli(kOnCom4 + QStringList{"--format", format, "read"});
    VERIFY_RUN(run, 0);
    QVERIFY2(whole(printed).match(QString::fromUtf8(run.out)).hasMatch(), run.out.constData());
    QVERIFY(run.err.isEmpty());
    QCOMPARE(sensor.requestsSeen(), 1);
}

// --trace adds a line on stderr for the request and one for what came back,
// and leaves the data on stdout as it is.
void TestCliWithSensor::traceTellsEveryFrame_data()
{
    QTest::addColumn<QStringList>("sensorOptions");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("verdict");  // a pattern of what the reply line says

    QTest::newRow("reply") << kValues << 0 << "reply, \\d+ ms after its request";
    QTest::newRow("exception") << QStringList{"--exception", "2"} << 1
                               << "exception 02: illegal data address, \\d+ ms after its request";
}

void TestCliWithSensor::traceTellsEveryFrame()
{
    QFETCH(QStringList, sensorOptions);
    QFETCH(int, exitCode);
    QFETCH(QString, verdict);
    LoggingSensor sensor(sensorOptions);
    QVERIFY(sensor.started());

    const CliRun plain = runCli(kOnCom4 + QStringList{"read"});
    VERIFY_RUN(plain, exitCode);
    const CliRun traced = runCli(kOnCom4 + QStringList{"--trace", "read"});
    VERIFY_RUN(traced, exitCode);
    QCOMPARE(traced.out, plain.out);

    const QString prefix = QStringLiteral("tv4182e-cli: trace ") + kTime;
    QStringList traceLines;
    for (const QByteArray& line : traced.errorLines()) {
        if (line.startsWith("tv4182e-cli: trace "))
            traceLines << QString::fromUtf8(line);
    }
    // Everything else on stderr is what a plain run says.
    QCOMPARE(traced.errorLines().size() - traceLines.size(), plain.errorLines().size());
    QCOMPARE(traceLines.size(), 2);
    const QString request = QStringLiteral(" -> 8 bytes: 01 03 00 00 00 06 C5 C8 \\(measurement read at 1\\)");
    QVERIFY2(whole(prefix + request).match(traceLines[0]).hasMatch(), qPrintable(traceLines[0]));
    QVERIFY2(whole(prefix + " <- \\d+ bytes: 01 [0-9A-F ]+ \\(" + verdict + "\\)").match(traceLines[1]).hasMatch(),
             qPrintable(traceLines[1]));
    QCOMPARE(sensor.requestsSeen(), 2);
}

void TestCliWithSensor::watchTakesCountReadings_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("reading");

    QTest::newRow("csv") << "csv" << "time,address,temperature,humidity,illuminance,pressure,wind_speed,wind_direction\n"
                         << kTime + ",1,21\\.29,58\\.28,41290,101,2\\.41,279\\.2\n";
    QTest::newRow("jsonl") << "jsonl" << ""
                           << "\\{\"time\":\"" + kTime + "\",\"address\":1,\"temperature\":21\\.29,.*,\"wind_direction\":279\\.2\\}\n";
    QTest::newRow("influx") << "influx" << "" << "tv4182e,address=1 temperature=21\\.29,.*,wind_direction=279\\.2 \\d{19}\n";
    QTest::newRow("text") << "text" << "" << "address +1\ntime +" + kTime + "\ntemperature +21\\.29 ℃\n(.+\n){5}\n";
}

void TestCliWithSensor::watchTakesCountReadings()
{
    QFETCH(QString, format);
    QFETCH(QString, header);
    QFETCH(QString, reading);
    LoggingSensor sensor(kValues);
    QVERIFY(sensor.started());

    const CliRun run = runCli(kOnCom4 + QStringList{"watch", "--period", "200", "--count", "3", "--format", format});
    VERIFY_RUN(run, 0);
    const QString readingPattern = QStringLiteral("(?:%1)").arg(reading);
    QVERIFY2(whole(header + readingPattern + readingPattern + readingPattern).match(QString::fromUtf8(run.out)).hasMatch(),
             run.out.constData());
    QCOMPARE(sensor.requestsSeen(), 3);
}

void TestCliWithSensor::watchStopsCleanlyOnSignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP: the terminal gone") << SIGHUP;
}

// Lines reach a pipe as they are written; a stop signal ends watch between
// two readings with status 0 and no half line.
void TestCliWithSensor::watchStopsCleanlyOnSignal()
{
    QFETCH(int, signal);
    LoggingSensor sensor(kValues);
    QVERIFY(sensor.started());

    QProcess process;
    startCli(process, kOnCom4 + QStringList{"--format", "csv", "watch", "--period", "100"});
    QByteArray out;
    while (out.count('\n') < 3) {
        QVERIFY2(process.waitForReadyRead(kLineWaitMs), "no reading came while watch ran");
        out += process.readAllStandardOutput();
    }
    QCOMPARE(::kill(pid_t(process.processId()), signal), 0);
    QVERIFY(process.waitForFinished(kLineWaitMs));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    out += process.readAllStandardOutput();
    QVERIFY(out.endsWith('\n'));
    QVERIFY(process.readAllStandardError().isEmpty());
    // Every line is a reading, header aside.
    const QList<QByteArray> lines = out.trimmed().split('\n');
    QCOMPARE(sensor.requestsSeen(), lines.size() - 1);
}

// A silent sensor, and timeouts and retries far longer than the period: a
// stop signal ends watch within moments, also while a reading waits for its
// reply. The waiting reading is abandoned unsaid; the status is a normal
// stop's (1 once a reading has failed).
void TestCliWithSensor::watchStopsAtOnceWhileReadingsWait_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QStringList>("timing");
    QTest::addColumn<int>("requestsBefore");  // the signal comes while the reading of this request waits

    const QStringList waiting{"--timeout", "5000", "--retries", "2"};
    const QStringList overrunning{"--timeout", "2500", "--retries", "0"};
    QTest::newRow("SIGTERM while the first reading waits") << SIGTERM << waiting << 1;
    QTest::newRow("SIGINT while the first reading waits") << SIGINT << waiting << 1;
    QTest::newRow("SIGHUP while the first reading waits") << SIGHUP << waiting << 1;
    QTest::newRow("SIGTERM, readings overrunning the period") << SIGTERM << overrunning << 2;
    QTest::newRow("SIGINT, readings overrunning the period") << SIGINT << overrunning << 2;
}

void TestCliWithSensor::watchStopsAtOnceWhileReadingsWait()
{
    QFETCH(int, signal);
    QFETCH(QStringList, timing);
    QFETCH(int, requestsBefore);
    // Its log, read as it goes, tells when a request has come.
    VirtualSensorProcess sensor({"--silent", "--verbose"});
    QVERIFY(sensor.start());

    QProcess process;
    startCli(process, kOnCom4 + timing + QStringList{"--format", "csv", "watch", "--period", "100"});
    QTRY_VERIFY_WITH_TIMEOUT(sensor.requestsLogged() >= requestsBefore, 20000);
    QElapsedTimer sinceTheSignal;
    sinceTheSignal.start();
    QCOMPARE(::kill(pid_t(process.processId()), signal), 0);
    QVERIFY(process.waitForFinished(kLineWaitMs));
    // Half a second is the promise; two leave room for a loaded machine.
    QVERIFY2(sinceTheSignal.elapsed() < 2000, qPrintable(QStringLiteral("%1 ms").arg(sinceTheSignal.elapsed())));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), requestsBefore > 1 ? 1 : 0);
    QCOMPARE(process.readAllStandardOutput(),
             QByteArray("time,address,temperature,humidity,illuminance,pressure,wind_speed,wind_direction\n"));
    // Only the readings before are reported: each line says how one ended, or what was missed.
    const QByteArray err = process.readAllStandardError();
    QCOMPARE(int(err.count(": no reply within 2500 ms (1 try)\n")), requestsBefore - 1);
    for (const QByteArray& line : err.split('\n'))
        QVERIFY2(line.isEmpty() || line.contains(": no reply within ") || line.contains("longer than the period"), line.constData());
    QCOMPARE(sensor.requestsLogged(), requestsBefore);
}

// A silent sensor: each reading times out after two of its periods and is
// reported; that a round does not fit the period is said once.
void TestCliWithSensor::watchGoesOnThroughTimeouts()
{
    LoggingSensor sensor({"--silent"});
    QVERIFY(sensor.started());

    const int count = 6;
    const CliRun run = runCli(kOnCom4 + QStringList{"--timeout", "100", "--retries", "0", "--format", "csv", "watch",
                                                    "--period", "50", "--count", QString::number(count)});
    VERIFY_RUN(run, 1);
    QCOMPARE(run.out, QByteArray("time,address,temperature,humidity,illuminance,pressure,wind_speed,wind_direction\n"));
    const QRegularExpression timedOut = whole("tv4182e-cli: watch at address 1 on COM4, the reading of " + kTime
                                              + ": no reply within 100 ms \\(1 try\\)");
    const QRegularExpression overrun =
        whole("tv4182e-cli: watch on COM4: a round of 1 sensor took \\d+ ms, longer than the period of 50 ms; "
              "rounds whose whole period has passed are skipped \\(said once\\)");
    int readings = 0;
    int overruns = 0;
    for (const QByteArray& line : run.errorLines()) {
        const QString text = QString::fromUtf8(line);
        if (timedOut.match(text).hasMatch())
            ++readings;
        else if (overrun.match(text).hasMatch())
            ++overruns;
        else
            QFAIL(line.constData());
    }
    QCOMPARE(overruns, 1);
    // Every round is read, however many time slots pass meanwhile.
    QCOMPARE(readings, count);
    QCOMPARE(sensor.requestsSeen(), readings);
}

// The sensor's process leaves and its pty closes, as an unplugged adapter:
// watch says so once, tries the port less and less often, and reads again
// once the sensor is back on COM4.
void TestCliWithSensor::watchOpensAFailedPortAgain()
{
    LoggingSensor sensor(kValues);
    QVERIFY(sensor.started());
    QProcess process;
    startCli(process, kOnCom4 + QStringList{"--format", "csv", "watch", "--period", "100"});
    QByteArray out;
    while (out.count('\n') < 2) {
        QVERIFY2(process.waitForReadyRead(kLineWaitMs), "no reading came while watch ran");
        out += process.readAllStandardOutput();
    }
    sensor.stop();
    QByteArray err;
    QTRY_VERIFY_WITH_TIMEOUT((err += process.readAllStandardError()).count('\n') >= 2, kLineWaitMs);
    QVERIFY(sensor.restart());
    out += process.readAllStandardOutput();
    const qsizetype readBefore = out.count('\n');
    QTRY_VERIFY_WITH_TIMEOUT((out += process.readAllStandardOutput()).count('\n') > readBefore, 20000);
    process.terminate();
    QVERIFY(process.waitForFinished(kLineWaitMs));
    QCOMPARE(process.exitCode(), 1);

    const QList<QByteArray> said = (err + process.readAllStandardError()).split('\n');
    QCOMPARE(said.size(), 4);  // three lines, and the empty piece after the last newline
    QVERIFY2(said[0].contains(": the port failed: ") && said[0].endsWith("; opening it again for the next reading"),
             said[0].constData());
    QVERIFY2(whole("tv4182e-cli: watch on COM4: cannot open COM4 \\(.+\\): .+; trying again, less and less often, "
                   "until it opens")
                 .match(QString::fromUtf8(said[1]))
                 .hasMatch(),
             said[1].constData());
    QVERIFY2(whole("tv4182e-cli: watch on COM4: COM4 \\(.+\\) is open again").match(QString::fromUtf8(said[2])).hasMatch(),
             said[2].constData());
}

void TestCliWithSensor::parametersInEveryFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("first");  // the header, if any, and parameter 0
    QTest::addColumn<QString>("ninth");  // illuminance.scale

    QTest::newRow("text") << "text" << " 0 wind_speed.voltage +1\\.0000\n" << " 9 illuminance.scale +1\\.0000\n";
    QTest::newRow("csv") << "csv" << "index,name,register,raw,value\n0,wind_speed.voltage,6,10000,1\\.0000\n"
                         << "9,illuminance.scale,15,10000,1\\.0000\n";
    QTest::newRow("jsonl") << "jsonl"
                           << "\\{\"index\":0,\"name\":\"wind_speed.voltage\",\"register\":6,\"raw\":10000,\"value\":1\\.0000\\}\n"
                           << "\\{\"index\":9,\"name\":\"illuminance.scale\",\"register\":15,\"raw\":10000,\"value\":1\\.0000\\}\n";
}

void TestCliWithSensor::parametersInEveryFormat()
{
    QFETCH(QString, format);
    QFETCH(QString, first);
    QFETCH(QString, ninth);
    LoggingSensor sensor;
    QVERIFY(sensor.started());

    const CliRun all = runCli(kOnCom4 + QStringList{"--format", format, "params"});
    VERIFY_RUN(all, 0);
    const QString printed = QString::fromUtf8(all.out);
    QVERIFY2(whole(first + "(.+\n){8}" + ninth + "(.+\n){6}").match(printed).hasMatch(), all.out.constData());

    const CliRun one = runCli(kOnCom4 + QStringList{"--format", format, "get", "illuminance.scale"});
    VERIFY_RUN(one, 0);
    const QString header = format == QLatin1String("csv") ? QStringLiteral("index,name,register,raw,value\n") : QString();
    QVERIFY2(whole(QRegularExpression::escape(header) + ninth).match(QString::fromUtf8(one.out)).hasMatch(),
             one.out.constData());
    QCOMPARE(sensor.requestsSeen(), 2);
}

void TestCliWithSensor::writtenValueReadsBack_data()
{
    QTest::addColumn<QString>("param");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("readBack");  // jsonl of the parameter read afterwards

    QTest::newRow("temperature.offset -1")
        << "temperature.offset" << "-1"
        << "{\"index\":7,\"name\":\"temperature.offset\",\"register\":13,\"raw\":65534,\"value\":-1}\n";
    QTest::newRow("illuminance.scale 1.5")
        << "illuminance.scale" << "1.5"
        << "{\"index\":9,\"name\":\"illuminance.scale\",\"register\":15,\"raw\":15000,\"value\":1.5000}\n";
    QTest::newRow("15 by index, 3600.5 to even")
        << "15" << "3600.5"
        << "{\"index\":15,\"name\":\"wind_direction.range_high\",\"register\":21,\"raw\":3600,\"value\":3600}\n";
}

void TestCliWithSensor::writtenValueReadsBack()
{
    QFETCH(QString, param);
    QFETCH(QString, value);
    QFETCH(QString, readBack);
    LoggingSensor sensor;
    QVERIFY(sensor.started());

    const CliRun set = runCli(kOnCom4 + QStringList{"--format", "jsonl", "set", param, value});
    VERIFY_RUN(set, 0);
    QCOMPARE(QString::fromUtf8(set.out), readBack);
    // A later run finds it there too.
    const CliRun get = runCli(kOnCom4 + QStringList{"--format", "jsonl", "get", param});
    VERIFY_RUN(get, 0);
    QCOMPARE(QString::fromUtf8(get.out), readBack);
    // The write, its read-back, the later read.
    QCOMPARE(sensor.requestsSeen(), 3);
}

void TestCliWithSensor::addressQueryAndChange()
{
    LoggingSensor sensor({"--address", "5"});
    QVERIFY(sensor.started());

    const CliRun asked = runCli(kOnCom4 + QStringList{"--format", "jsonl", "address"});
    VERIFY_RUN(asked, 0);
    QCOMPARE(asked.out, QByteArray("{\"address\":5}\n"));

    const CliRun changed = runCli(kOnCom4 + QStringList{"--address", "5", "--format", "csv", "set-address", "35"});
    VERIFY_RUN(changed, 0);
    QCOMPARE(changed.out, QByteArray("address\n35\n"));

    const CliRun askedAgain = runCli(kOnCom4 + QStringList{"address"});
    VERIFY_RUN(askedAgain, 0);
    QVERIFY2(whole("address +35\n").match(QString::fromUtf8(askedAgain.out)).hasMatch(), askedAgain.out.constData());
    const CliRun atNewAddress = runCli(kOnCom4 + QStringList{"--address", "35", "read"});
    VERIFY_RUN(atNewAddress, 0);

    const CliRun oldAddress = runCli(kOnCom4 + QStringList{"--address", "5", "--timeout", "100", "--retries", "0", "read"});
    VERIFY_RUN(oldAddress, 1);
    QCOMPARE(oldAddress.errorLines(),
             QList<QByteArray>{"tv4182e-cli: read at address 5 on COM4: no reply within 100 ms (1 try)"});
    // Query, change and its confirming read, query, read; the last read goes unanswered.
    QCOMPARE(sensor.requestsSeen(), 6);
}

// Noise ahead of the reply, and a reply in two pieces, cost nothing: one
// request, the right values.
void TestCliWithSensor::addressAnswerFromTheSensorsOwnAddress()
{
    LoggingSensor sensor({"--address", "7", "--own-address-answer"});
    QVERIFY(sensor.started());
    const CliRun asked = runCli(kOnCom4 + QStringList{"--format", "csv", "address"});
    VERIFY_RUN(asked, 0);
    QCOMPARE(asked.out, QByteArray("address\n7\n"));
}

// A sensor handing each reply over a byte at a time, again and again.
void TestCliWithSensor::echoesByteByByte()
{
    LoggingSensor sensor({"--paced"});
    QVERIFY(sensor.started());
    for (int round = 0; round < 3; ++round) {
        const QString from = round % 2 == 0 ? QStringLiteral("1") : QStringLiteral("12");
        const QString to = round % 2 == 0 ? QStringLiteral("12") : QStringLiteral("1");
        const CliRun changed = runCli(kOnCom4 + QStringList{"--address", from, "--format", "csv", "set-address", to});
        VERIFY_RUN(changed, 0);
        QCOMPARE(changed.out, QStringLiteral("address\n%1\n").arg(to).toUtf8());
        const QString value = QString::number(4000 + round);
        const CliRun written = runCli(kOnCom4 + QStringList{"--address", to, "--format", "csv", "set", "3", value});
        VERIFY_RUN(written, 0);
        QVERIFY2(written.out.endsWith(QStringLiteral(",%1,%1\n").arg(value).toUtf8()), written.out.constData());
    }
}

void TestCliWithSensor::faultsTheMasterRidesOut_data()
{
    QTest::addColumn<QStringList>("fault");
    QTest::newRow("noise 5") << QStringList{"--noise", "5"};
    QTest::newRow("noise 40, longer than the reply") << QStringList{"--noise", "40"};
    QTest::newRow("split") << QStringList{"--split"};
    QTest::newRow("paced at the line's rate") << QStringList{"--paced"};
    QTest::newRow("late, within the timeout") << QStringList{"--delay", "100"};
}

void TestCliWithSensor::faultsTheMasterRidesOut()
{
    QFETCH(QStringList, fault);
    LoggingSensor sensor(kValues + fault);
    QVERIFY(sensor.started());

    const CliRun run = runCli(kOnCom4 + QStringList{"--timeout", "5000", "--format", "csv", "read"});
    VERIFY_RUN(run, 0);
    QVERIFY2(whole("time,address,temperature,humidity,illuminance,pressure,wind_speed,wind_direction\n" + kTime
                   + ",1,21\\.29,58\\.28,41290,101,2\\.41,279\\.2\n")
                 .match(QString::fromUtf8(run.out))
                 .hasMatch(),
             run.out.constData());
    QCOMPARE(sensor.requestsSeen(), 1);
}

// Each try waits its timeout; after the retries, one line says what happened.
void TestCliWithSensor::faultsThatFail_data()
{
    QTest::addColumn<QStringList>("fault");
    QTest::addColumn<QString>("message");

    const QString asked = QStringLiteral("tv4182e-cli: read at address 1 on COM4: ");
    QTest::newRow("silent") << QStringList{"--silent"} << asked + "no reply within 100 ms \\(3 tries\\)";
    QTest::newRow("late, past every timeout") << QStringList{"--delay", "1500"} << asked + "no reply within 100 ms \\(3 tries\\)";
    QTest::newRow("truncated") << QStringList{"--truncate", "9"}
                               << asked + "only damaged replies \\(3 tries\\); the last try received 9 bytes: 01 03 0C( [0-9A-F]{2}){6}";
}

void TestCliWithSensor::faultsThatFail()
{
    QFETCH(QStringList, fault);
    QFETCH(QString, message);
    LoggingSensor sensor(kValues + fault);
    QVERIFY(sensor.started());

    const CliRun run = runCli(kOnCom4 + QStringList{"--timeout", "100", "--retries", "2", "read"});
    VERIFY_RUN(run, 1);
    QVERIFY(run.out.isEmpty());
    QCOMPARE(run.errorLines().size(), 1);
    QVERIFY2(whole(message).match(QString::fromUtf8(run.err.trimmed())).hasMatch(), run.err.constData());
    QCOMPARE(sensor.requestsSeen(), 3);
}

// 4096 random bytes and a cut reply on every try: each error line counts
// what came and quotes a few bytes of it, never the whole.
void TestCliWithSensor::errorLinesStayShortOnABabblingLine_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::newRow("read") << QStringList{"--retries", "2", "read"};
    QTest::newRow("watch") << QStringList{"--retries", "0", "watch", "--period", "50", "--count", "3"};
}

void TestCliWithSensor::errorLinesStayShortOnABabblingLine()
{
    QFETCH(QStringList, command);
    LoggingSensor sensor(kValues + QStringList{"--noise", "4096", "--truncate", "5"});
    QVERIFY(sensor.started());

    const CliRun run = runCli(kOnCom4 + QStringList{"--timeout", "100"} + command);
    VERIFY_RUN(run, 1);
    int quoting = 0;
    for (const QByteArray& line : run.errorLines()) {
        QVERIFY2(line.size() <= 256, qPrintable(QStringLiteral("a line of %1 bytes").arg(line.size())));
        if (line.contains("damaged")) {
            QVERIFY2(line.contains("; the last try received 4101 bytes: "), line.constData());
            ++quoting;
        }
    }
    QVERIFY(quoting > 0);
}

// Data that cannot be written is a failure, said once; watch takes no more
// readings after the first it could not write.
void TestCliWithSensor::outputThatCannotBeWritten_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<bool>("closed");  // stdout closed, else /dev/full
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("reason");

    const QString full = QStringLiteral("No space left on device");
    const QString closed = QStringLiteral("Bad file descriptor");
    QTest::newRow("read > /dev/full") << QStringList{"read"} << false << 1 << full;
    QTest::newRow("watch > /dev/full") << QStringList{"watch", "--period", "50"} << false << 1 << full;
    QTest::newRow("csv watch > /dev/full: its header")
        << QStringList{"--format", "csv", "watch", "--period", "50"} << false << 0 << full;
    QTest::newRow("--help > /dev/full") << QStringList{"--help"} << false << 0 << full;
    QTest::newRow("params >&-") << QStringList{"params"} << true << 1 << closed;
    QTest::newRow("watch >&-") << QStringList{"watch", "--period", "50"} << true << 1 << closed;
}

void TestCliWithSensor::outputThatCannotBeWritten()
{
    QFETCH(QStringList, command);
    QFETCH(bool, closed);
    QFETCH(int, requests);
    QFETCH(QString, reason);
    LoggingSensor sensor(kValues);
    QVERIFY(sensor.started());

    const CliRun run = runCli(kOnCom4 + command, [closed](QProcess& process) {
        if (closed)
            process.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
        else
            process.setStandardOutputFile(QStringLiteral("/dev/full"));
    });
    VERIFY_RUN(run, 1);
    QCOMPARE(run.errorLines(), QList<QByteArray>{"tv4182e-cli: cannot write to standard output: " + reason.toUtf8()});
    QCOMPARE(sensor.requestsSeen(), requests);
}

// The sensor answers 1.5 s late, after the first run has given up: that run
// waits for its late reply and drops it, so the next run, asking at once for
// another register whose reply looks just the same but for its value, gets
// its own answer.
void TestCliWithSensor::lateReplyLeftForTheNextRun()
{
    LoggingSensor sensor({"--delay", "1500"});
    QVERIFY(sensor.started());

    const CliRun first = runCli(kOnCom4 + QStringList{"--timeout", "1000", "--retries", "0", "get", "3"});
    VERIFY_RUN(first, 1);
    QVERIFY2(first.err.endsWith(": no reply within 1000 ms (1 try)\n"), first.err.constData());
    const CliRun next = runCli(kOnCom4 + QStringList{"--timeout", "3000", "--retries", "0", "--format", "jsonl", "get", "4"});
    VERIFY_RUN(next, 0);
    // The factory values: 4000 for the first, 20000 for the next.
    QCOMPARE(next.out, QByteArray("{\"index\":4,\"name\":\"wind_speed.voltage_high\",\"register\":10,\"raw\":20000,"
                                  "\"value\":20000}\n"));
    QCOMPARE(sensor.requestsSeen(), 2);
}

void TestCliWithSensor::exceptionsAreReportedNotRetried_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("asked");

    QTest::newRow("read") << QStringList{"read"} << "read at address 1";
    QTest::newRow("params") << QStringList{"params"} << "params at address 1";
    QTest::newRow("get") << QStringList{"get", "7"} << "get temperature.offset at address 1";
    QTest::newRow("set") << QStringList{"set", "7", "-1"} << "set temperature.offset -1 at address 1";
    QTest::newRow("address") << QStringList{"address"} << "address at address 250 (the address query)";
    QTest::newRow("set-address") << QStringList{"set-address", "2"} << "set-address 2 at address 1";
    QTest::newRow("watch") << QStringList{"watch", "--count", "1"} << "watch at address 1";
}

void TestCliWithSensor::exceptionsAreReportedNotRetried()
{
    QFETCH(QStringList, command);
    QFETCH(QString, asked);
    LoggingSensor sensor({"--exception", "2"});
    QVERIFY(sensor.started());

    const CliRun run = runCli(kOnCom4 + QStringList{"--format", "csv"} + command);
    VERIFY_RUN(run, 1);
    const QList<QByteArray> lines = run.errorLines();
    QCOMPARE(lines.size(), 1);
    const QString line = QString::fromUtf8(lines.first());
    QVERIFY2(line.startsWith("tv4182e-cli: " + asked + " on COM4"), lines.first().constData());
    QVERIFY2(line.endsWith(": the device refused it: exception 2 (illegal data address)"), lines.first().constData());
    QCOMPARE(sensor.requestsSeen(), 1);
}

void TestCliWithSensor::badCommandLinesSendNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no command") << kOnCom4;
    QTest::newRow("unknown command") << kOnCom4 + QStringList{"reboot"};
    QTest::newRow("address 248") << kOnCom4 + QStringList{"--address", "248", "read"};
    QTest::newRow("baud 2400") << kOnCom4 + QStringList{"--baud", "2400", "read"};
    QTest::newRow("period 10") << kOnCom4 + QStringList{"watch", "--period", "10"};
    QTest::newRow("no such parameter") << kOnCom4 + QStringList{"get", "16"};
    QTest::newRow("value out of range") << kOnCom4 + QStringList{"set", "7", "65536"};
    QTest::newRow("scale that does not fit") << kOnCom4 + QStringList{"set", "illuminance.scale", "7"};
    QTest::newRow("read-only parameter") << kOnCom4 + QStringList{"set", "0", "1"};
    QTest::newRow("an offset of 65535, which reads back as 0") << kOnCom4 + QStringList{"set", "temperature.offset", "65535"};
    QTest::newRow("an offset of -32767, which reads back as 32768") << kOnCom4 + QStringList{"set", "7", "--", "-32767"};
    QTest::newRow("a scale of -1, which reads back as 5.5535") << kOnCom4 + QStringList{"set", "9", "--", "-1"};
    QTest::newRow("new address 0") << kOnCom4 + QStringList{"set-address", "0"};
    QTest::newRow("influx for the address") << kOnCom4 + QStringList{"--format", "influx", "address"};
}

void TestCliWithSensor::badCommandLinesSendNothing()
{
    QFETCH(QStringList, arguments);
    LoggingSensor sensor;
    QVERIFY(sensor.started());

    const CliRun run = runCli(arguments);
    VERIFY_RUN(run, 2);
    QVERIFY(run.out.isEmpty());
    QCOMPARE(run.errorLines().size(), 1);
    QVERIFY(run.err.startsWith("tv4182e-cli: "));
    QCOMPARE(sensor.requestsSeen(), 0);
}

void TestCliWithSensor::portThatCannotBeOpened()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString missing = folder.filePath(QStringLiteral("ttyUSB0"));
    const CliRun byPath = runCli({"--port", missing, "read"});
    VERIFY_RUN(byPath, 3);
    QCOMPARE(QString::fromUtf8(byPath.err),
             QStringLiteral("tv4182e-cli: cannot open %1: %2\n")
                 .arg(missing, QStringLiteral("no such device")));

    // COM7 linked to a device that has gone: the name and where it leads.
    QVERIFY(QFile::link(missing, folder.filePath(QStringLiteral("COM7"))));
    qputenv("TV4182E_PORT_DIR", folder.path().toLocal8Bit());
    const CliRun byName = runCli({"--port", "COM7", "read"});
    qunsetenv("TV4182E_PORT_DIR");
    VERIFY_RUN(byName, 3);
    QCOMPARE(QString::fromUtf8(byName.err),
             QStringLiteral("tv4182e-cli: cannot open COM7 (%1): %2\n")
                 .arg(folder.filePath(QStringLiteral("COM7")), QStringLiteral("no such device")));

    if (::geteuid() == 0)
        QSKIP("root opens any device: access denied cannot be shown");
    QFile locked(folder.filePath(QStringLiteral("locked")));
    QVERIFY(locked.open(QIODevice::WriteOnly));
    locked.close();
    QVERIFY(locked.setPermissions(QFileDevice::Permissions()));
    const CliRun denied = runCli({"--port", locked.fileName(), "read"});
    VERIFY_RUN(denied, 3);
    QVERIFY2(denied.err.contains(QByteArray("permission denied")), denied.err.constData());
}

void TestCliWithSensor::portHeldByAnotherProgram()
{
    LoggingSensor sensor;
    QVERIFY(sensor.started());
    // Another serial program locks the device itself, whatever name it was given.
    QSerialPort holder(QFileInfo(sensor.portsFolder() + QStringLiteral("/COM4")).canonicalFilePath());
    QVERIFY(holder.open(QIODevice::ReadWrite));

    const CliRun run = runCli(kOnCom4 + QStringList{"read"});
    VERIFY_RUN(run, 3);
    QVERIFY2(run.err.endsWith(heldByThisProcess()), run.err.constData());
    holder.close();
    QCOMPARE(sensor.requestsSeen(), 0);
}

// The window holds the device by one name, the command line asks for it by
// another: the sensor's link COM4, or the pty it leads to. Both key the lock
// on the device, so for root too (who passes over exclusive use) it is busy.
void TestCliWithSensor::portHeldUnderAnotherName_data()
{
    QTest::addColumn<bool>("holderTakesTheLink");
    QTest::newRow("held by its device, asked as COM4") << false;
    QTest::newRow("held as COM4, asked by its device") << true;
}

void TestCliWithSensor::portHeldUnderAnotherName()
{
    QFETCH(bool, holderTakesTheLink);
    LoggingSensor sensor;
    QVERIFY(sensor.started());
    const QString link = sensor.portsFolder() + QStringLiteral("/COM4");
    const QString device = QFileInfo(link).canonicalFilePath();
    QVERIFY(!device.isEmpty());
    const QString held = holderTakesTheLink ? link : device;
    QtCommControl window([held](int) { return held; });
    window.setPortOpen(true);
    QVERIFY(window.PortOpen());

    const CliRun run = runCli({"--port", holderTakesTheLink ? device : QStringLiteral("COM4"), "read"});
    VERIFY_RUN(run, 3);
    QVERIFY2(run.err.endsWith(heldByThisProcess()), run.err.constData());
    window.setPortOpen(false);
    QCOMPARE(sensor.requestsSeen(), 0);
}

void TestCliWithSensor::helpAndVersion()
{
    const CliRun help = runCli({"--help"});
    VERIFY_RUN(help, 0);
    QVERIFY(help.out.startsWith("usage: tv4182e-cli [options] COMMAND [ARGS]\n"));
    QVERIFY(help.err.isEmpty());
    const CliRun version = runCli({"--version"});
    VERIFY_RUN(version, 0);
    QVERIFY(version.out.startsWith("tv4182e-cli "));
}

QTEST_GUILESS_MAIN(TestCliWithSensor)
#include "tst_cli_with_sensor.moc"
