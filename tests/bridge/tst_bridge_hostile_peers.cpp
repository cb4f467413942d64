// tv4182e-bridge against peers that do not play along: clients that hold
// the metrics endpoint's places, a process out of descriptors, another
// bridge with the same id, a broker that was away while sensors were
// removed, and TLS files and certificates that cannot work.
#include "bridge_fixtures.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <map>

namespace {

// The sanitized copy of this test runs the sanitized bridge.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

const QStringList kValues{"--values", "2129,5828,4129,101,241,2792"};

QByteArray busTable(const QString& port, const QString& addresses, const QString& period = QStringLiteral("100ms"))
{
    return QStringLiteral("[[bus]]\nname = \"mast\"\nport = \"%1\"\naddresses = [%2]\nperiod = \"%3\"\n\n")
        .arg(port, addresses, period)
        .toUtf8();
}

QByteArray mqttTable(const Broker& broker, const QString& bridgeId = QStringLiteral("test"))
{
    return QStringLiteral("[mqtt]\nurl = \"mqtt://127.0.0.1:%1\"\nbridge_id = \"%2\"\n\n").arg(broker.port()).arg(bridgeId).toUtf8();
}

QByteArray metricsTable(quint16 port)
{
    return QStringLiteral("[metrics]\nlisten = \"127.0.0.1:%1\"\n\n").arg(port).toUtf8();
}

// The retained messages a subscriber that comes now is given, by topic.
std::map<QString, QByteArray> retainedNow(const Broker& broker)
{
    MqttWatcher later;
    std::map<QString, QByteArray> retained;
    if (!later.start(broker))
        return retained;
    for (const MqttWatcher::Message& message : later.messages()) {
        if (message.retained)
            retained[message.topic] = message.payload;
    }
    return retained;
}

// The retained topics whose names hold `part`.
QStringList retainedWith(const std::map<QString, QByteArray>& retained, const QString& part)
{
    QStringList topics;
    for (const auto& [topic, payload] : retained) {
        if (topic.contains(part))
            topics << topic;
    }
    return topics;
}

// A broker that keeps its retained messages over a restart, as most do.
QByteArray persistent(const QTemporaryDir& folder)
{
    // Written by the broker after it left root for its own user.
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                             | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    return QStringLiteral("persistence true\npersistence_location %1/\n").arg(folder.path()).toUtf8();
}

QString comPort(const VirtualSensorProcess& sensor)
{
    return sensor.portsFolder() + QStringLiteral("/COM4");
}

bool scraped(quint16 port)
{
    return httpGet(port, "/metrics").startsWith("HTTP/1.1 200 OK\r\n");
}

// Clients that each open a connection to the endpoint, send part of a
// request line and wait; a connection cut is opened again a moment later.
class HoldingClients {
public:
    HoldingClients(const QHostAddress& from, quint16 port, int count)
        : m_from(from)
        , m_port(port)
    {
        for (int i = 0; i < count; ++i)
            open();
    }
    int opened() const { return m_opened; }

private:
    void open()
    {
        ++m_opened;
        auto& socket = m_sockets.emplace_back();
        socket.bind(m_from);
        QObject::connect(&socket, &QTcpSocket::connected, &socket, [&socket] { socket.write("GET /metr"); });
        QObject::connect(&socket, &QTcpSocket::disconnected, &socket, [this] { QTimer::singleShot(50, &m_context, [this] { open(); }); });
        socket.connectToHost(QHostAddress::LocalHost, m_port);
    }

    QObject m_context;  // destroyed last: no reopening once the sockets are gone
    QHostAddress m_from;
    quint16 m_port;
    int m_opened = 0;
    std::list<QTcpSocket> m_sockets;
};

// The process's CPU time so far, in clock ticks (user and system).
long cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // After the command's name in parentheses: state is field 3, utime 14, stime 15.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLong() + fields[12].toLong() : -1;
}

// The open-descriptor limit of a running process (the soft one), or -1.
int descriptorLimit(qint64 pid)
{
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!limits.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : limits.readAll().split('\n')) {
        if (line.startsWith("Max open files"))
            return line.mid(int(std::strlen("Max open files"))).simplified().split(' ').value(0).toInt();
    }
    return -1;
}

// Sets the open-descriptor limit of a running process (the soft one: it
// can be raised again).
bool limitDescriptors(qint64 pid, int most)
{
    QProcess prlimit;
    prlimit.start(QStringLiteral("prlimit"), {"--pid", QString::number(pid), QStringLiteral("--nofile=%1:").arg(most)});
    return prlimit.waitForFinished(10000) && prlimit.exitCode() == 0;
}

}  // namespace

class TestBridgeHostilePeers : public QObject {
    Q_OBJECT

private slots:
    void scrapesWhileClientsHoldRequests_data();
    void scrapesWhileClientsHoldRequests();
    void outOfDescriptorsWithoutSpinning();
    void twoBridgesWithOneId();
    void removedWhileBrokerAway();
    void bridgeIdChanged();
    void encryptedKeyRefused_data();
    void encryptedKeyRefused();
    void tlsRefusalsSayWhy_data();
    void tlsRefusalsSayWhy();
};

void TestBridgeHostilePeers::scrapesWhileClientsHoldRequests_data()
{
    QTest::addColumn<QString>("from");  // where the holding clients connect from
    QTest::newRow("the scraper's own address") << "127.0.0.1";
    QTest::newRow("another address") << "127.0.0.2";
}

// Sixteen connections hold a request line unfinished, each opened again
// when the endpoint cuts it: every scrape meanwhile is answered, through
// one round of cuts and more.
void TestBridgeHostilePeers::scrapesWhileClientsHoldRequests()
{
    QFETCH(QString, from);
    VirtualSensorProcess pty(kValues);
    QVERIFY(pty.start());
    const quint16 metrics = freePort();
    BridgeProcess bridge(metricsTable(metrics) + busTable(comPort(pty), "1"));
    bridge.start();
    QVERIFY2(bridge.waitForLog(QStringLiteral("sensor 1 online$")), qPrintable(bridge.log().join('\n')));
    QVERIFY(scraped(metrics));

    HoldingClients holding(QHostAddress(from), metrics, 16);
    QTest::qWait(200);
    int scrapes = 0;
    int answered = 0;
    // Past the endpoint's time limit for a request, so that the clients open theirs again.
    const QDeadlineTimer window(7000);
    while (!window.hasExpired()) {
        ++scrapes;
        answered += scraped(metrics) ? 1 : 0;
        QTest::qWait(200);
    }
    QVERIFY2(holding.opened() > 16, "the endpoint cut none of the holding connections");
    QCOMPARE(answered, scrapes);
}

// Out of descriptors, a client waiting to be accepted keeps the listening
// socket readable: the bridge must neither try again and again at once nor
// stop accepting for good. Given descriptors again, it answers the client.
void TestBridgeHostilePeers::outOfDescriptorsWithoutSpinning()
{
    if (kSanitized)
        QSKIP("the sanitizers test memory through a pipe of their own: out of descriptors, they report faults "
              "that are not there");
    VirtualSensorProcess pty(kValues);
    QVERIFY(pty.start());
    const quint16 metrics = freePort();
    BridgeProcess bridge(metricsTable(metrics) + busTable(comPort(pty), "1", QStringLiteral("10s")));
    bridge.start();
    QVERIFY2(bridge.waitForLog(QStringLiteral("sensor 1 online$")), qPrintable(bridge.log().join('\n')));
    const qint64 pid = bridge.process().processId();
    const int limit = descriptorLimit(pid);
    QVERIFY(limit > 0);
    // Below what it has open: whatever it holds stays, nothing new opens.
    QVERIFY(limitDescriptors(pid, 3));

    QTcpSocket waiting;
    waiting.connectToHost(QHostAddress::LocalHost, metrics);
    QVERIFY(waiting.waitForConnected(5000));
    waiting.write("GET /metrics HTTP/1.0\r\n\r\n");
    // Not accepted: the bridge has no descriptor for it.
    QVERIFY(!waiting.waitForReadyRead(1000));
    const long before = cpuTicks(pid);
    QTest::qWait(2000);
    const long used = cpuTicks(pid) - before;
    QVERIFY(before >= 0);
    // A core's whole time would be 2 s; a pause between tries takes next to none.
    QVERIFY2(used * 1000 / ::sysconf(_SC_CLK_TCK) < 400, qPrintable(QStringLiteral("%1 ticks in 2 s").arg(used)));

    QVERIFY(limitDescriptors(pid, limit));
    QByteArray answer;
    QVERIFY(waitUntil([&] {
        answer += waiting.readAll();
        return answer.contains("\r\n\r\n") || waiting.state() != QAbstractSocket::ConnectedState;
    }, 10000));
    QVERIFY2(answer.startsWith("HTTP/1.1 200 OK\r\n"), answer.left(100).constData());
    QVERIFY(scraped(metrics));
}

// Two bridges with one bridge_id take the broker's session from each other.
// Each says so once, with the likely cause, and tries again less and less
// often instead of at once after each connection taken.
void TestBridgeHostilePeers::twoBridgesWithOneId()
{
    Broker broker;
    QVERIFY(broker.start());
    MqttWatcher watcher;
    QVERIFY(watcher.start(broker));
    VirtualSensorProcess first(kValues);
    QVERIFY(first.start());
    VirtualSensorProcess second(kValues);
    QVERIFY(second.start());
    BridgeProcess one(mqttTable(broker) + busTable(comPort(first), "1", QStringLiteral("1s")));
    BridgeProcess other(mqttTable(broker) + busTable(comPort(second), "1", QStringLiteral("1s")));
    one.start();
    QVERIFY(one.waitForLog(QStringLiteral("MQTT: connected to ")));
    other.start();

    const QString hint = QStringLiteral("MQTT: .* closed the connection soon after taking it, 2 times in a row: another "
                                        "client uses this bridge's client id \"tv4182e-bridge-test\" \\(is another "
                                        "bridge running with bridge_id = \"test\"\\?\\)");
    QVERIFY2(waitUntil([&] { return one.logged(hint) + other.logged(hint) > 0; }),
             qPrintable((one.log() + other.log()).join('\n')));
    const int offlineBefore = int(std::ranges::count_if(watcher.on(QStringLiteral("tv4182e/test/availability")),
                                                       [](const auto& m) { return m.payload == "offline"; }));
    QTest::qWait(10000);
    // Each takeover leaves the broker publishing the will of the connection
    // taken: at once after each, some twenty in 10 s; growing waits, a few.
    const int offline = int(std::ranges::count_if(watcher.on(QStringLiteral("tv4182e/test/availability")),
                                                  [](const auto& m) { return m.payload == "offline"; }))
                        - offlineBefore;
    qInfo("%d takeovers in 10 s; log lines %d and %d", offline, int(one.log().size()), int(other.log().size()));
    QVERIFY2(offline <= 8, qPrintable(QStringLiteral("%1 takeovers in 10 s").arg(offline)));
    // Said once, and no line for each connection made and taken.
    for (BridgeProcess* bridge : {&one, &other}) {
        QVERIFY2(bridge->logged(hint) <= 1, qPrintable(bridge->log().join('\n')));
        QVERIFY2(bridge->log().size() <= 8, qPrintable(bridge->log().join('\n')));
    }
}

void TestBridgeHostilePeers::encryptedKeyRefused_data()
{
    QTest::addColumn<QStringList>("encrypt");  // openssl's arguments, from broker.key to sealed.key
    QTest::newRow("PKCS#8") << QStringList{"pkey", "-in", "broker.key", "-aes256", "-passout", "pass:secret", "-out", "sealed.key"};
    QTest::newRow("traditional") << QStringList{"ec", "-in", "broker.key", "-aes256", "-passout", "pass:secret", "-out", "sealed.key"};
}

// A key sealed with a passphrase, which the bridge cannot enter: refused
// by --check and at start, naming the key, before anything opens.
void TestBridgeHostilePeers::encryptedKeyRefused()
{
    QFETCH(QStringList, encrypt);
    TestAuthority authority;
    QVERIFY(authority.make());
    QVERIFY(authority.openssl(encrypt));
    VirtualSensorProcess pty(kValues);
    QVERIFY(pty.start());
    const QByteArray config =
        QStringLiteral("[mqtt]\nurl = \"mqtts://127.0.0.1:%1\"\nca_file = \"%2\"\ncert_file = \"%3\"\nkey_file = \"%4\"\n\n")
            .arg(freePort())
            .arg(authority.file("ca.crt"), authority.file("broker.crt"), authority.file("sealed.key"))
            .toUtf8()
        + busTable(comPort(pty), "1");
    for (const QStringList& arguments : {QStringList{"--check"}, QStringList{}}) {
        BridgeProcess bridge(config);
        bridge.start(arguments);
        QVERIFY(bridge.waitForFinished());
        QCOMPARE(bridge.process().exitCode(), 2);
        QCOMPARE(bridge.log().filter(QStringLiteral("mqtt.key_file: %1 is encrypted with a passphrase").arg(authority.file("sealed.key"))).size(), 1);
    }
}

void TestBridgeHostilePeers::tlsRefusalsSayWhy_data()
{
    // The certificate the broker shows, made by `issue` (openssl's arguments,
    // in the authority's folder) when not the broker's own.
    QTest::addColumn<bool>("otherAuthority");
    QTest::addColumn<QStringList>("issue");
    QTest::addColumn<QString>("said");

    const QStringList signedByAuthority{"-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial"};
    QTest::newRow("unknown authority") << true << QStringList{} << "is from an unknown authority \\(not the one in .*ca\\.crt\\)";
    QTest::newRow("wrong name") << false
                                << QStringList{"x509", "-req", "-in", "broker.csr", "-out", "shown.crt", "-days", "2", "-extfile", "elsewhere"}
                                       + signedByAuthority
                                << "is for another name, not 127\\.0\\.0\\.1";
    // openssl x509 gives no start date; openssl ca does.
    QTest::newRow("expired") << false
                             << QStringList{"ca", "-config", "ca.cnf", "-cert", "ca.crt", "-keyfile", "ca.key", "-in", "broker.csr",
                                            "-out", "shown.crt", "-startdate", "20200101000000Z", "-enddate", "20200102000000Z",
                                            "-batch", "-notext", "-extfile", "names"}
                             << "has expired";
}

// The broker's certificate refused: the log says why, in words.
void TestBridgeHostilePeers::tlsRefusalsSayWhy()
{
    QFETCH(bool, otherAuthority);
    QFETCH(QStringList, issue);
    QFETCH(QString, said);
    TestAuthority authority;
    QVERIFY(authority.make());
    TestAuthority other;
    QVERIFY(other.make());
    writeFile(authority.file("elsewhere"), "subjectAltName=DNS:elsewhere.invalid\n");
    writeFile(authority.file("ca.cnf"), "[ca]\ndefault_ca = test\n[test]\ndatabase = index.txt\nnew_certs_dir = .\n"
                                        "serial = serial\ndefault_md = sha256\npolicy = any\n[any]\ncommonName = supplied\n");
    writeFile(authority.file("index.txt"), "");
    writeFile(authority.file("serial"), "01\n");
    if (!issue.isEmpty()) {
        QVERIFY(authority.openssl(issue));
        QFile::setPermissions(authority.file("shown.crt"), QFileDevice::ReadOwner | QFileDevice::ReadOther);
    }
    VirtualSensorProcess pty(kValues);
    QVERIFY(pty.start());
    Broker broker;
    const quint16 port = freePort();
    QVERIFY(broker.start(port, otherAuthority ? other.listenerSettings()
                                              : authority.listenerSettings(issue.isEmpty() ? "broker.crt" : "shown.crt")));
    BridgeProcess bridge(QStringLiteral("[mqtt]\nurl = \"mqtts://127.0.0.1:%1\"\nca_file = \"%2\"\nbridge_id = \"test\"\n\n")
                             .arg(port)
                             .arg(authority.file("ca.crt"))
                             .toUtf8()
                         + busTable(comPort(pty), "1"));
    bridge.start();
    QVERIFY2(bridge.waitForLog(QStringLiteral("MQTT: cannot connect to mqtts://127\\.0\\.0\\.1:\\d+: .*the broker's certificate ") + said),
             qPrintable(bridge.log().join('\n')));
}

// A sensor taken out of the file while the broker was away leaves Home
// Assistant at the next connection: its configs and availability cleared.
void TestBridgeHostilePeers::removedWhileBrokerAway()
{
    QTemporaryDir store;
    Broker broker;
    const quint16 port = freePort();
    QVERIFY(broker.start(port, persistent(store)));
    VirtualSensorProcess pty(QStringList{"--sensor", "2"} + kValues);
    QVERIFY(pty.start());
    BridgeProcess bridge(mqttTable(broker) + busTable(comPort(pty), "1, 2"));
    bridge.start();
    QVERIFY(waitUntil([&] { return retainedWith(retainedNow(broker), "tv4182e_test_mast_2").size() == 1; }));
    QVERIFY(waitUntil([&] { return retainedNow(broker)[QStringLiteral("tv4182e/test/mast/2/availability")] == "online"; }));

    // A retained message of the test's own shows that the broker kept them.
    QVERIFY(broker.publishRetained(QStringLiteral("test/kept"), "yes"));
    broker.stop();
    bridge.rewrite(mqttTable(broker) + busTable(comPort(pty), "1"));
    bridge.signal(SIGHUP);
    QVERIFY(bridge.waitForLog(QStringLiteral("SIGHUP: .* read again: 1 sensor on 1 bus$")));
    QVERIFY(broker.start(port, persistent(store)));
    QCOMPARE(retainedNow(broker)[QStringLiteral("test/kept")], QByteArray("yes"));
    QVERIFY2(waitUntil([&] { return retainedWith(retainedNow(broker), "mast_2").isEmpty(); }),
             qPrintable(bridge.log().join('\n')));
    // Its device config, its availability and its last failure.
    QCOMPARE(bridge.logged(QStringLiteral("MQTT: cleared 3 retained messages this bridge no longer publishes")), 1);
    const std::map<QString, QByteArray> retained = retainedNow(broker);
    QCOMPARE(retainedWith(retained, "mast/2"), QStringList());
    QCOMPARE(retainedWith(retained, "tv4182e_test_mast_1").size(), 1);
}

// A bridge started again under another bridge_id clears what it left
// under the former one, and nothing of another bridge on the same broker.
void TestBridgeHostilePeers::bridgeIdChanged()
{
    Broker broker;
    QVERIFY(broker.start());
    VirtualSensorProcess pty(kValues);
    QVERIFY(pty.start());
    QTemporaryDir ours;
    QTemporaryDir theirs;
    const auto run = [&](const QString& bridgeId, const QTemporaryDir& state) {
        auto bridge = std::make_unique<BridgeProcess>(mqttTable(broker, bridgeId) + busTable(comPort(pty), "1"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("STATE_DIRECTORY"), state.path());
        bridge->process().setProcessEnvironment(environment);
        bridge->start();
        return bridge;
    };
    for (const auto& [name, state] : {std::pair{"other", &theirs}, {"old", &ours}}) {
        const QString bridgeId = QLatin1String(name);
        auto bridge = run(bridgeId, *state);
        QVERIFY(waitUntil([&] { return retainedNow(broker)[QStringLiteral("tv4182e/%1/mast/1/availability").arg(bridgeId)] == "online"; }));
        bridge->signal(SIGTERM);
        QVERIFY(bridge->waitForFinished());
    }
    // The bridge's and the sensor's device configs.
    QCOMPARE(retainedWith(retainedNow(broker), "tv4182e_old").size(), 2);

    auto renamed = run(QStringLiteral("new"), ours);
    QVERIFY2(waitUntil([&] { return retainedWith(retainedNow(broker), "old").isEmpty(); }), qPrintable(renamed->log().join('\n')));
    // Two device configs, two availabilities, the last failure and the bus's health.
    QCOMPARE(renamed->logged(QStringLiteral("MQTT: cleared 6 retained messages")), 1);
    const std::map<QString, QByteArray> retained = retainedNow(broker);
    QCOMPARE(retainedWith(retained, "tv4182e_new").size(), 2);
    QCOMPARE(retainedWith(retained, "tv4182e_other").size(), 2);
    QCOMPARE(retained.at(QStringLiteral("tv4182e/other/availability")), QByteArray("offline"));
}

QTEST_GUILESS_MAIN(TestBridgeHostilePeers)
#include "tst_bridge_hostile_peers.moc"
