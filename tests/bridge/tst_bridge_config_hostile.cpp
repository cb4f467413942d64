// The bridge against an administrator's mistakes in its file, as a process:
// a file it must refuse is refused whole, before anything starts or at a
// reload, without a crash and in lines that stay lines; what --check tries
// of what the service will need; descriptors for many buses.
#include "bridge/mqtt_connection.h"
#include "bridge_fixtures.h"

#include <QDir>
#include <QSignalSpy>

#include <sys/prctl.h>
#include <sys/resource.h>

#include <linux/capability.h>

namespace {

// A bus that never opens: nothing listens at port 1.
QByteArray busesText(int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += "[[bus]]\nname = \"b" + QByteArray::number(i) + "\"\nport = \"tcp://127.0.0." + QByteArray::number(1 + i)
                + ":1\"\naddresses = [1]\n";
    return text;
}

// Every line of what the bridge wrote is one line: no control character in it.
bool allPrintable(const QStringList& lines)
{
    for (const QString& line : lines) {
        if (std::any_of(line.begin(), line.end(), [](QChar c) { return c.category() == QChar::Other_Control; }))
            return false;
    }
    return true;
}

// The scrape's text, checked by Prometheus's own tool.
bool promtoolTakes(const QByteArray& scrape, QString& said)
{
    const QByteArray body = scrape.mid(scrape.indexOf("\r\n\r\n") + 4);
    QProcess promtool;
    promtool.start(QStringLiteral("/usr/bin/promtool"), {"check", "metrics"});
    promtool.write(body);
    promtool.closeWriteChannel();
    if (!promtool.waitForFinished(20000))
        return false;
    said = QString::fromUtf8(promtool.readAllStandardOutput() + promtool.readAllStandardError());
    return promtool.exitStatus() == QProcess::NormalExit && promtool.exitCode() == 0 && !body.isEmpty();
}

// The child's descriptor limit, set between fork and exec.
void limitDescriptors(QProcess& process, rlim_t soft, rlim_t hard)
{
    process.setChildProcessModifier([soft, hard] {
        const rlimit limit{soft, hard};
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
}

// The child without some of root's privileges, as the packaged service runs.
void withoutCapabilities(QProcess& process, std::vector<int> capabilities)
{
    process.setChildProcessModifier([capabilities] {
        for (const int capability : capabilities)
            ::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);
    });
}

}  // namespace

class TestBridgeConfigHostile : public QObject {
    Q_OBJECT

private slots:
    void refusedBeforeStarting_data();
    void refusedBeforeStarting();
    void refusedAtReload_data();
    void refusedAtReload();
    void clientIdRefusedByTheLibrary();
    void descriptors_data();
    void descriptors();
    void brokerBeyondDescriptor1023();
    void checkTriesWhatTheServiceNeeds_data();
    void checkTriesWhatTheServiceNeeds();
};

namespace {

const QByteArray kMqttHead = "[mqtt]\nurl = \"mqtt://127.0.0.1:1\"\n";
const QByteArray kMast = "[[bus]]\nname = \"mast\"\nport = \"tcp://127.0.0.1:1\"\naddresses = [1]\n";

void hostileFiles()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("said");  // a pattern one line of stderr or the log matches

    QTest::newRow("bridge id ending in a newline") << kMqttHead + "bridge_id = \"probe\\n\"\n" + kMast
                                                   << R"(mqtt\.bridge_id: "probe\\n" holds a control character)";
    QTest::newRow("bus name ending in a newline")
        << kMqttHead + "[[bus]]\nname = \"mast\\n\"\nport = \"tcp://127.0.0.1:1\"\naddresses = [1]\n"
        << R"(bus\.name: "mast\\n" holds a control character)";
    QTest::newRow("prefix under $SYS") << kMqttHead + "topic_prefix = \"$SYS/tv4182e\"\n" + kMast
                                       << R"(mqtt\.topic_prefix: "\$SYS/tv4182e" is no topic prefix)";
    QTest::newRow("prefix with a bell") << kMqttHead + "topic_prefix = \"site\\u0007\"\n" + kMast
                                        << R"(mqtt\.topic_prefix: "site\\u0007" holds a control character)";
    QTest::newRow("60,000 dotted levels") << "a" + QByteArray(".a").repeated(60000) + " = 1\n"
                                          << ":1:16: nested too deep: a key of more than 8 dotted parts";
    QTest::newRow("a key that forges a line")
        << kMqttHead + kMast + "\"x\\ntv4182e-bridge: started\\u001b[2J\" = 1\n"
        << R"(bus: unknown key "x\\ntv4182e-bridge: started\\u001B\[2J")";
}

}  // namespace

void TestBridgeConfigHostile::refusedBeforeStarting_data()
{
    hostileFiles();
}

void TestBridgeConfigHostile::refusedBeforeStarting()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, said);
    for (const QStringList& more : {QStringList{"--check"}, QStringList{}}) {
        BridgeProcess bridge(text);
        bridge.start(more);
        QVERIFY2(bridge.waitForFinished(15000), "the bridge took the file");
        QCOMPARE(bridge.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(bridge.process().exitCode(), 2);
        QTRY_VERIFY(!bridge.log().isEmpty());
        QVERIFY2(bridge.logged(said) == 1, qPrintable(bridge.log().join('\n')));
        QVERIFY2(allPrintable(bridge.log()), qPrintable(bridge.log().join('\n')));
    }
}

void TestBridgeConfigHostile::refusedAtReload_data()
{
    hostileFiles();
}

void TestBridgeConfigHostile::refusedAtReload()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, said);
    Broker broker;
    QVERIFY(broker.start());
    MqttWatcher watcher;
    QVERIFY(watcher.start(broker));
    const quint16 metricsPort = freePort();
    const QByteArray good = QStringLiteral("[mqtt]\nurl = \"mqtt://127.0.0.1:%1\"\nbridge_id = \"probe\"\n"
                                           "[metrics]\nlisten = \"127.0.0.1:%2\"\n")
                                .arg(broker.port())
                                .arg(metricsPort)
                                .toUtf8()
                            + kMast;
    BridgeProcess bridge(good);
    bridge.start();
    QVERIFY(watcher.waitFor(QStringLiteral("tv4182e/probe/availability"), "online"));

    // The refused file keeps the broker's address and the endpoint, so that
    // only what is wrong differs.
    QByteArray bad = text;
    bad.replace("mqtt://127.0.0.1:1", "mqtt://127.0.0.1:" + QByteArray::number(broker.port()));
    if (!bad.startsWith("a."))
        bad = "[metrics]\nlisten = \"127.0.0.1:" + QByteArray::number(metricsPort) + "\"\n" + bad;
    bridge.rewrite(bad);
    bridge.signal(SIGHUP);
    QVERIFY2(bridge.waitForLog(QStringLiteral("SIGHUP: .*%1.*; the configuration in use is kept$").arg(said)),
             qPrintable(bridge.log().join('\n')));
    QVERIFY2(allPrintable(bridge.log()), qPrintable(bridge.log().join('\n')));

    // Still running, still scraped whole, still published to.
    QCOMPARE(bridge.process().state(), QProcess::Running);
    QString promtoolSaid;
    const QByteArray scrape = httpGet(metricsPort, "/metrics");
    QVERIFY2(scrape.contains("bus=\"mast\""), scrape.constData());
    QVERIFY2(promtoolTakes(scrape, promtoolSaid), qPrintable(promtoolSaid));
    QCOMPARE(watcher.last(QStringLiteral("tv4182e/probe/availability")), QByteArray("online"));
    QCOMPARE(watcher.count(QStringLiteral("tv4182e/probe/availability")), 1);

    bridge.signal(SIGTERM);
    QVERIFY(bridge.waitForFinished());
    QCOMPARE(bridge.process().exitCode(), 0);
    QVERIFY(watcher.waitFor(QStringLiteral("tv4182e/probe/availability"), "offline"));
}

void TestBridgeConfigHostile::clientIdRefusedByTheLibrary()
{
    // A client id libmosquitto will not take, past the file's check: the
    // connection says why at every try instead of crashing.
    MqttSettings settings;
    settings.url = QStringLiteral("mqtt://127.0.0.1:1");
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = 1;
    settings.bridgeId = QStringLiteral("probe\n");
    MqttConnection connection(settings, QStringLiteral("tv4182e/probe/availability"));
    QSignalSpy failed(&connection, &MqttConnection::connectFailed);
    connection.start();
    QVERIFY(failed.wait(5000));
    QVERIFY2(failed.first().first().toString().startsWith(QLatin1String("libmosquitto refuses the client id "
                                                                        "\"tv4182e-bridge-probe\\n\"")),
             qPrintable(failed.first().first().toString()));
    connection.publish({QStringLiteral("tv4182e/x"), "y", false}, 0);
    QSignalSpy finished(&connection, &MqttConnection::finished);
    connection.finish({QStringLiteral("tv4182e/probe/availability"), "offline", true}, std::chrono::milliseconds(100));
    QVERIFY(finished.wait(5000));
}

void TestBridgeConfigHostile::descriptors_data()
{
    QTest::addColumn<int>("soft");
    QTest::addColumn<int>("hard");
    QTest::addColumn<int>("exitCode");  // -1: runs
    QTest::addColumn<QString>("said");

    // 40 buses need 3 descriptors each and some for the rest: 184.
    QTest::newRow("hard limit too low for the buses")
        << 64 << 64 << 2
        << "bridge.toml: 40 buses need about 184 open descriptors, but this process may open only 64 \\(LimitNOFILE= "
           "in the unit, ulimit -n in a shell\\)";
    QTest::newRow("soft limit raised for the buses") << 64 << 4096 << -1 << "^tv4182e-bridge: started: 40 sensors on 40 buses";
}

void TestBridgeConfigHostile::descriptors()
{
    QFETCH(int, soft);
    QFETCH(int, hard);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    const quint16 metricsPort = freePort();
    BridgeProcess bridge("[metrics]\nlisten = \"127.0.0.1:" + QByteArray::number(metricsPort) + "\"\n" + busesText(40));
    limitDescriptors(bridge.process(), rlim_t(soft), rlim_t(hard));
    bridge.start();
    if (exitCode >= 0) {
        QVERIFY2(bridge.waitForFinished(15000), "the bridge took the buses");
        QCOMPARE(bridge.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(bridge.process().exitCode(), exitCode);
        QTRY_VERIFY2(bridge.logged(said) == 1, qPrintable(bridge.log().join('\n')));
        return;
    }
    QVERIFY2(bridge.waitForLog(said), qPrintable(bridge.log().join('\n')));
    const QByteArray scrape = httpGet(metricsPort, "/metrics");
    QVERIFY(scrape.contains("tv4182e_sensor_up{bus=\"b39\",address=\"1\"}"));
    QCOMPARE(bridge.process().state(), QProcess::Running);
    bridge.signal(SIGTERM);
    QVERIFY(bridge.waitForFinished());
    QCOMPARE(bridge.process().exitCode(), 0);
}

void TestBridgeConfigHostile::brokerBeyondDescriptor1023()
{
    // 400 buses whose lines stay open hold some 1,200 descriptors: the
    // broker's connection, made once they are all open, gets one from 1024
    // up, which a select() cannot watch.
    constexpr int kBuses = 400;
    QTcpServer gateways;
    QVERIFY(gateways.listen(QHostAddress::Any));
    std::vector<QTcpSocket*> lines;
    connect(&gateways, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket* line = gateways.nextPendingConnection())
            lines.push_back(line);
    });
    QByteArray buses;
    for (int i = 0; i < kBuses; ++i)
        buses += "[[bus]]\nname = \"b" + QByteArray::number(i) + "\"\nport = \"tcp://127.0." + QByteArray::number(1 + i / 200)
                 + "." + QByteArray::number(1 + i % 200) + ":" + QByteArray::number(gateways.serverPort())
                 + "\"\naddresses = [1]\ntimeout = \"1m\"\nperiod = \"1m\"\n";
    const quint16 brokerPort = freePort();
    BridgeProcess bridge("[mqtt]\nurl = \"mqtt://127.0.0.1:" + QByteArray::number(brokerPort) + "\"\nbridge_id = \"many\"\n"
                         + buses);
    bridge.start();
    QVERIFY2(waitUntil([&] { return lines.size() == std::size_t(kBuses); }, 30000),
             qPrintable(QStringLiteral("%1 lines open").arg(lines.size())));
    QVERIFY(bridge.waitForLog(QStringLiteral("MQTT: cannot connect to")));
    const int open = int(QDir(QStringLiteral("/proc/%1/fd").arg(bridge.process().processId())).entryList(QDir::Files).size());
    QVERIFY2(open > 1100, qPrintable(QStringLiteral("%1 descriptors open").arg(open)));

    Broker broker;
    QVERIFY(broker.start(brokerPort));
    MqttWatcher watcher;
    QVERIFY(watcher.start(broker));
    QVERIFY2(watcher.waitFor(QStringLiteral("tv4182e/many/availability"), "online", 30000),
             qPrintable(bridge.log().filter(QStringLiteral("MQTT")).join('\n')));
    bridge.signal(SIGTERM);
    QVERIFY(bridge.waitForFinished());
    QVERIFY(watcher.waitFor(QStringLiteral("tv4182e/many/availability"), "offline"));
}

void TestBridgeConfigHostile::checkTriesWhatTheServiceNeeds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");

    QTest::newRow("endpoint's port taken") << "taken port" << 0
                                           << R"(^.*bridge\.toml:2:10: warning: metrics\.listen: "127\.0\.0\.1:\d+" is taken )"
                                              "now: by this bridge, if it runs";
    QTest::newRow("endpoint's port needs privilege")
        << "privileged port" << 2
        << R"(^.*bridge\.toml:2:10: metrics\.listen: "127\.0\.0\.1:1023": user \S+ may not listen on port 1023: only a )"
           "privileged user may listen below 1024";
    QTest::newRow("password file others can read")
        << "password for all" << 0
        << R"(^.*bridge\.toml:6:17: warning: mqtt\.password_file: ".*/secret" can be read by others than its owner)";
    QTest::newRow("authorities this user cannot read")
        << "unreadable authorities" << 2 << R"(^.*bridge\.toml:3:11: mqtt\.ca_file: ".*/ca\.crt" cannot be read by user \S+: )";
    QTest::newRow("more buses than descriptors")
        << "many buses" << 0
        << R"(^.*bridge\.toml:3:1: warning: bus: 40 buses need about 184 open descriptors, more than the 64 that user )"
           R"(\S+ may open here)";
}

void TestBridgeConfigHostile::checkTriesWhatTheServiceNeeds()
{
    QFETCH(QString, kind);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QTemporaryDir folder;
    QTcpServer holder;
    QByteArray text;
    BridgeProcess bridge("");
    if (kind == QLatin1String("taken port")) {
        QVERIFY(holder.listen(QHostAddress::LocalHost));
        text = "[metrics]\nlisten = \"127.0.0.1:" + QByteArray::number(holder.serverPort()) + "\"\n" + kMast;
    } else if (kind == QLatin1String("privileged port")) {
        text = "[metrics]\nlisten = \"127.0.0.1:1023\"\n" + kMast;
        withoutCapabilities(bridge.process(), {CAP_NET_BIND_SERVICE});
    } else if (kind == QLatin1String("password for all")) {
        const QString secret = folder.filePath(QStringLiteral("secret"));
        writeFile(secret, "s3cret\n");
        QVERIFY(QFile::setPermissions(secret, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                  | QFileDevice::ReadOther));
        text = "[mqtt]\nurl = \"mqtt://127.0.0.1\"\nusername = \"u\"\n\n\npassword_file = \"" + secret.toUtf8() + "\"\n" + kMast;
    } else if (kind == QLatin1String("unreadable authorities")) {
        const QString authorities = folder.filePath(QStringLiteral("ca.crt"));
        writeFile(authorities, "not read\n");
        QVERIFY(QFile::setPermissions(authorities, QFileDevice::WriteOwner));
        text = "[mqtt]\nurl = \"mqtts://127.0.0.1\"\nca_file = \"" + authorities.toUtf8() + "\"\n" + kMast;
        withoutCapabilities(bridge.process(), {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH});
    } else {
        text = "[metrics]\nlisten = \"127.0.0.1:" + QByteArray::number(freePort()) + "\"\n" + busesText(40);
        limitDescriptors(bridge.process(), 64, 64);
    }
    bridge.rewrite(text);
    bridge.start({"--check"});
    QVERIFY(bridge.waitForFinished(15000));
    QCOMPARE(bridge.process().exitStatus(), QProcess::NormalExit);
    QTRY_VERIFY2(bridge.logged(said) == 1, qPrintable(bridge.log().join('\n')));
    QCOMPARE(bridge.process().exitCode(), exitCode);
}

QTEST_GUILESS_MAIN(TestBridgeConfigHostile)
#include "tst_bridge_config_hostile.moc"
