// tv4182e-cli's calibration profiles against the virtual sensor: save, diff
// and apply as a technician commissions sensors, a write the sensor refuses,
// and files and command lines that must send nothing.
#include "cli_with_sensor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>

namespace {

const QStringList kOnCom4{"--port", "COM4"};

// The parameters a trace shows written, in order: "(write of NAME at 1)".
QStringList writtenIn(const CliRun& run, const char* what = "write of ")
{
    QStringList names;
    for (const QByteArray& line : run.errorLines()) {
        const qsizetype at = line.indexOf(QByteArray("(") + what);
        if (line.contains(" -> ") && at >= 0)
            names << QString::fromUtf8(line.mid(at + 1 + qsizetype(qstrlen(what))).split(' ').first());
    }
    return names;
}

// Changes the values of a saved profile file, as a person editing it.
bool editProfile(const QString& path, const QJsonObject& values)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    QJsonObject parameters = root.value(QStringLiteral("parameters")).toObject();
    for (auto it = values.begin(); it != values.end(); ++it)
        parameters.insert(it.key(), it.value());
    root.insert(QStringLiteral("parameters"), parameters);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(QJsonDocument(root).toJson()) > 0;
}

QByteArray lines(const QStringList& list)
{
    return list.isEmpty() ? QByteArray() : (list.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

// A node of the kind named, made in a private folder (never the system's
// own /dev); an empty string when made, else why not.
QString makeNode(const QString& kind, const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    int made = -1;
    if (kind == QLatin1String("fifo"))
        made = ::mkfifo(name.constData(), 0600);
    else if (kind == QLatin1String("null device"))
        made = ::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 3));
    else if (kind == QLatin1String("zero device"))
        made = ::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 5));
    else if (kind == QLatin1String("directory"))
        made = QDir().mkdir(path) ? 0 : -1;
    return made == 0 ? QString() : QString::fromLocal8Bit(std::strerror(errno));
}

// S_IFCHR, S_IFIFO, ... of what is at the path, links not followed.
mode_t nodeType(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? (status.st_mode & S_IFMT) : 0;
}

const QByteArray kGoodProfile = R"({"device": "TV4182E", "saved": "2026-12-14T06:20:00Z", "address": 1, "parameters": {
    "wind_speed.voltage": 1, "wind_speed.scale": 1, "wind_speed.offset": 0, "wind_speed.voltage_low": 4000,
    "wind_speed.voltage_high": 20000, "wind_speed.range_low": 0, "wind_speed.range_high": 3000,
    "temperature.offset": 0, "humidity.offset": 0, "illuminance.scale": 1, "illuminance.offset": 0,
    "pressure.offset": 0, "wind_direction.voltage_low": 400, "wind_direction.voltage_high": 2000,
    "wind_direction.range_low": 0, "wind_direction.range_high": 3600}})";

}  // namespace

class TestCliProfiles : public QObject {
    Q_OBJECT
private slots:
    void commissioningRecipe();
    void refusedWriteIsNamedTheRestApplied();
    void badFilesSendNothing_data();
    void badFilesSendNothing();
    void endlessDeviceIsNoProfile();
    void saveThatCannotBeWritten();
    void saveOnlyToARegularFile_data();
    void saveOnlyToARegularFile();
    void saveFollowsALinkToARegularFile();
    void applyStopsBetweenParametersOnSignal_data();
    void applyStopsBetweenParametersOnSignal();
};

// Save from a calibrated sensor, apply to the next one, diff to confirm:
// only the parameters that differ are written, each read back; --dry-run
// and a second apply write nothing.
void TestCliProfiles::commissioningRecipe()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("profile.json"));
    LoggingSensor sensor;
    QVERIFY(sensor.started());

    const CliRun save = runCli(kOnCom4 + QStringList{"profile", "save", path});
    VERIFY_RUN(save, 0);
    QCOMPARE(QString::fromUtf8(save.out), QStringLiteral("saved the 16 parameters of address 1 to %1\n").arg(path));
    QVERIFY(editProfile(path, {{"wind_speed.scale", 1.2}, {"temperature.offset", -1},
                               {"wind_direction.range_high", 3500}, {"wind_speed.voltage", 2.5}}));

    const QByteArray voltage = "wind_speed.voltage              1.0000 -> 2.5000 (read only, not compared)";
    const QStringList changes{"wind_speed.scale                1.0000 -> 1.2000",
                              "temperature.offset                   0 -> -1",
                              "wind_direction.range_high         3600 -> 3500"};
    const CliRun diff = runCli(kOnCom4 + QStringList{"profile", "diff", path});
    VERIFY_RUN(diff, 1);
    QCOMPARE(diff.out, voltage + "\n" + lines(changes));

    const CliRun dryRun = runCli(kOnCom4 + QStringList{"--trace", "profile", "apply", path, "--dry-run"});
    VERIFY_RUN(dryRun, 0);
    QCOMPARE(dryRun.out, lines(changes).replace("\n", " (would be written)\n"));
    QCOMPARE(writtenIn(dryRun), QStringList());

    const CliRun apply = runCli(kOnCom4 + QStringList{"--trace", "profile", "apply", path});
    VERIFY_RUN(apply, 0);
    QCOMPARE(apply.out, lines(changes).replace("\n", " (written, read back)\n"));
    const QStringList names{"wind_speed.scale", "temperature.offset", "wind_direction.range_high"};
    QCOMPARE(writtenIn(apply), names);
    QCOMPARE(writtenIn(apply, "read of "), names);

    const CliRun confirm = runCli(kOnCom4 + QStringList{"profile", "diff", path});
    VERIFY_RUN(confirm, 0);
    QCOMPARE(confirm.out, voltage + "\n");

    const CliRun again = runCli(kOnCom4 + QStringList{"--trace", "profile", "apply", path});
    VERIFY_RUN(again, 0);
    QCOMPARE(again.out, QByteArray("nothing to write: every writable parameter holds the profile's value\n"));
    QCOMPARE(writtenIn(again), QStringList());
    // save, diff, dry run, apply (a block read, three writes and read-backs), diff, apply.
    QCOMPARE(sensor.requestsSeen(), 1 + 1 + 1 + 7 + 1 + 1);
}

// The sensor refuses one value with an exception: it is named, the others
// are applied, and the status says not all went.
void TestCliProfiles::refusedWriteIsNamedTheRestApplied()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("profile.json"));
    LoggingSensor sensor({"--refuse-write", "13"});  // temperature.offset
    QVERIFY(sensor.started());
    VERIFY_RUN(runCli(kOnCom4 + QStringList{"profile", "save", path}), 0);
    QVERIFY(editProfile(path, {{"wind_speed.scale", 1.2}, {"temperature.offset", -1}, {"humidity.offset", 5}}));

    const CliRun apply = runCli(kOnCom4 + QStringList{"profile", "apply", path});
    VERIFY_RUN(apply, 1);
    QCOMPARE(apply.out, QByteArray("wind_speed.scale                1.0000 -> 1.2000 (written, read back)\n"
                                   "humidity.offset                      0 -> 5 (written, read back)\n"));
    const QString asked = QStringLiteral("tv4182e-cli: profile apply %1 at address 1 on COM4: ").arg(path);
    QCOMPARE(QString::fromUtf8(apply.err),
             asked + "temperature.offset: the device refused it: exception 3 (illegal data value)\n" + asked
                 + "1 of 3 not applied: temperature.offset\n");

    const CliRun diff = runCli(kOnCom4 + QStringList{"profile", "diff", path});
    VERIFY_RUN(diff, 1);
    QVERIFY2(diff.out.endsWith("\ntemperature.offset                   0 -> -1\n"), diff.out.constData());
}

void TestCliProfiles::badFilesSendNothing_data()
{
    QTest::addColumn<QByteArray>("content");  // empty: no file at all
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("reason");

    const QByteArray good = kGoodProfile;
    const QStringList diff{"profile", "diff"};
    const QStringList apply{"profile", "apply"};
    QTest::newRow("no file, apply") << QByteArray() << apply << "cannot be read: .*No such file or directory";
    QTest::newRow("damaged, diff") << good.chopped(2) << diff << "damaged: .* at byte \\d+";
    QTest::newRow("another device, apply") << QByteArray(good).replace("TV4182E", "TV4183") << apply
                                           << "not a profile of the TV4182E: its device is \"TV4183\"";
    QTest::newRow("one missing, apply --dry-run")
        << QByteArray(good).replace("\"humidity.offset\": 0, ", "") << apply + QStringList{"--dry-run"}
        << "humidity.offset is missing: a profile names all 16 parameters";
    QTest::newRow("unknown name, diff") << QByteArray(good).replace("humidity.offset", "humidity.ofset") << diff
                                        << "humidity.ofset is no parameter of the sensor \\(see --help\\)";
    QTest::newRow("not writable, apply") << QByteArray(good).replace("\"illuminance.scale\": 1", "\"illuminance.scale\": 7")
                                         << apply << "illuminance.scale is not a value it takes \\(0 to 6.5535, as set takes it\\)";
    QTest::newRow("voltage as text, apply") << QByteArray(good).replace("\"wind_speed.voltage\": 1", "\"wind_speed.voltage\": \"1\"")
                                            << apply << "wind_speed.voltage is not a number";
    // A good profile behind a megabyte of blanks is still no profile.
    QTest::newRow("larger than 1 MB, diff") << QByteArray(1024 * 1024, ' ') + good << diff
                                            << "larger than 1 MB, so no profile \\(a profile is a few hundred bytes\\)";
    // The reason alone, with no warning of Qt's before it.
    QTest::newRow("no name, diff") << QByteArray("no name") << diff << "cannot be read: No file name specified";
}

void TestCliProfiles::badFilesSendNothing()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, command);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    const bool noName = content == "no name";
    const QString path = noName ? QString() : folder.filePath(QStringLiteral("profile.json"));
    if (!content.isEmpty() && !noName) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    }
    LoggingSensor sensor;
    QVERIFY(sensor.started());

    QStringList arguments = kOnCom4 + command;
    arguments.insert(kOnCom4.size() + 2, path);
    const CliRun run = runCli(arguments);
    VERIFY_RUN(run, 2);
    QVERIFY(run.out.isEmpty());
    const QString pattern = QStringLiteral("tv4182e-cli: profile %1 %2: %3; nothing was sent\n")
                                .arg(command[1], QRegularExpression::escape(path), reason);
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(QString::fromUtf8(run.err)).hasMatch(),
             run.err.constData());
    QCOMPARE(sensor.requestsSeen(), 0);
}

// A device that never ends is read no further than a profile could be.
void TestCliProfiles::endlessDeviceIsNoProfile()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("zero"));
    if (const QString why = makeNode(QStringLiteral("zero device"), path); !why.isEmpty())
        QSKIP(qPrintable(QStringLiteral("mknod is not permitted here: ") + why));
    const CliRun run = runCli(kOnCom4 + QStringList{"profile", "diff", path});
    VERIFY_RUN(run, 2);
    QCOMPARE(QString::fromUtf8(run.err),
             QStringLiteral("tv4182e-cli: profile diff %1: larger than 1 MB, so no profile (a profile is a few hundred "
                            "bytes); nothing was sent\n")
                 .arg(path));
}

void TestCliProfiles::saveThatCannotBeWritten()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("missing/profile.json"));
    LoggingSensor sensor;
    QVERIFY(sensor.started());
    const CliRun run = runCli(kOnCom4 + QStringList{"profile", "save", path});
    VERIFY_RUN(run, 1);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.startsWith(QStringLiteral("tv4182e-cli: profile save %1 at address 1 on COM4: cannot write %1: ")
                                    .arg(path)
                                    .toUtf8()),
             run.err.constData());
    QVERIFY(QDir(folder.path()).isEmpty());
}

// Only a regular file or a new name takes a profile: a device node, a FIFO
// or a folder is refused before anything is sent, and left as it was.
void TestCliProfiles::saveOnlyToARegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("said");
    const QString notRegular = QStringLiteral(
        "it is %1, not a regular file: a profile is saved only to a regular file or a new name");
    QTest::newRow("FIFO") << "fifo" << notRegular.arg("a FIFO");
    QTest::newRow("character device") << "null device" << notRegular.arg("a character device");
    QTest::newRow("directory") << "directory" << notRegular.arg("a directory");
    QTest::newRow("no name") << "no name" << "cannot be written: No file name specified";
}

void TestCliProfiles::saveOnlyToARegularFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, said);
    QTemporaryDir folder;
    const bool noName = kind == QLatin1String("no name");
    const QString path = noName ? QString() : folder.filePath(QStringLiteral("node"));
    if (const QString why = noName ? QString() : makeNode(kind, path); !why.isEmpty())
        QSKIP(qPrintable(QStringLiteral("cannot make a %1 here: %2").arg(kind, why)));
    const mode_t before = nodeType(path);
    LoggingSensor sensor;
    QVERIFY(sensor.started());

    const CliRun run = runCli(kOnCom4 + QStringList{"profile", "save", path});
    VERIFY_RUN(run, 2);
    QVERIFY(run.out.isEmpty());
    QCOMPARE(QString::fromUtf8(run.err),
             QStringLiteral("tv4182e-cli: profile save %1: %2; nothing was sent\n").arg(path, said));
    QCOMPARE(nodeType(path), before);
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             noName ? QStringList() : QStringList{"node"});
    QCOMPARE(sensor.requestsSeen(), 0);
}

void TestCliProfiles::saveFollowsALinkToARegularFile()
{
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("kept.json"));
    const QString link = folder.filePath(QStringLiteral("link.json"));
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    QVERIFY(QFile::link(target, link));
    LoggingSensor sensor;
    QVERIFY(sensor.started());

    VERIFY_RUN(runCli(kOnCom4 + QStringList{"profile", "save", link}), 0);
    QCOMPARE(nodeType(link), mode_t(S_IFLNK));
    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll().contains("\"device\": \"TV4182E\""));
}

void TestCliProfiles::applyStopsBetweenParametersOnSignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

// A stop signal while the second of five changes is written: that write
// finishes with its read-back, the rest are not written, stderr names both,
// and the status is a failure.
void TestCliProfiles::applyStopsBetweenParametersOnSignal()
{
    QFETCH(int, signal);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("profile.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(kGoodProfile)
                   .replace("\"wind_speed.scale\": 1", "\"wind_speed.scale\": 1.2")
                   .replace("\"temperature.offset\": 0", "\"temperature.offset\": -1")
                   .replace("\"humidity.offset\": 0", "\"humidity.offset\": 5")
                   .replace("\"pressure.offset\": 0", "\"pressure.offset\": 2")
                   .replace("\"wind_direction.range_high\": 3600", "\"wind_direction.range_high\": 3500"));
    file.close();
    // Its log, read as it goes, tells when a request has come; each reply waits.
    VirtualSensorProcess sensor({"--verbose", "--delay", "200"});
    QVERIFY(sensor.start());

    QProcess process;
    startCli(process, kOnCom4 + QStringList{"profile", "apply", path});
    // The read of all, the first write and its read-back, the second write.
    QTRY_VERIFY_WITH_TIMEOUT(sensor.requestsLogged() >= 4, 20000);
    QCOMPARE(::kill(pid_t(process.processId()), signal), 0);
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    QCOMPARE(process.readAllStandardOutput(),
             QByteArray("wind_speed.scale                1.0000 -> 1.2000 (written, read back)\n"
                        "temperature.offset                   0 -> -1 (written, read back)\n"));
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
             QStringLiteral("tv4182e-cli: profile apply %1 at address 1 on COM4: stopped by a signal after 2 of 5 "
                            "parameters; written and read back: wind_speed.scale, temperature.offset; not written: "
                            "humidity.offset, pressure.offset, wind_direction.range_high\n")
                 .arg(path));
    // Nothing went out after the read-back of the write in flight.
    sensor.stop();
    QCOMPARE(sensor.requestsLogged(), 5);
}

QTEST_GUILESS_MAIN(TestCliProfiles)
#include "tst_cli_profiles.moc"
