// tv4182e-bridge as a service: against a real broker and the virtual
// sensor on a pty and behind its Modbus TCP front end, with short periods.
#include "bridge_fixtures.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

#include <functional>
#include <map>
#include <set>

namespace {

const QStringList kValues{"--values", "2129,5828,4129,101,241,2792"};

// A bus of the configuration file.
QByteArray busTable(const QString& name, const QString& port, const QString& addresses, const QString& more = {})
{
    return QStringLiteral("[[bus]]\nname = \"%1\"\nport = \"%2\"\naddresses = [%3]\nperiod = \"100ms\"\n%4\n")
        .arg(name, port, addresses, more)
        .toUtf8();
}

QByteArray mqttTable(const Broker& broker)
{
    return QStringLiteral("[mqtt]\nurl = \"mqtt://127.0.0.1:%1\"\nbridge_id = \"test\"\n\n").arg(broker.port()).toUtf8();
}

QByteArray metricsTable(quint16 port)
{
    return QStringLiteral("[metrics]\nlisten = \"127.0.0.1:%1\"\n\n").arg(port).toUtf8();
}

// The virtual sensor's link by its path: the gateway's sensor has a ports folder of its own.
QString comPort(const VirtualSensorProcess& sensor)
{
    return sensor.portsFolder() + QStringLiteral("/COM4");
}

QString stateTopic(const QString& bus, int address)
{
    return QStringLiteral("tv4182e/test/%1/%2/state").arg(bus).arg(address);
}
QString availabilityTopic(const QString& bus, int address)
{
    return QStringLiteral("tv4182e/test/%1/%2/availability").arg(bus).arg(address);
}
const QString kBridgeAvailability = QStringLiteral("tv4182e/test/availability");

// A sensor's device config for Home Assistant.
QString configTopic(const QString& bus, int address)
{
    return QStringLiteral("homeassistant/device/tv4182e_test_%1_%2/config").arg(bus).arg(address);
}
const QString kBridgeConfig = QStringLiteral("homeassistant/device/tv4182e_test/config");

// The config's components, by name.
QJsonObject componentsOf(const QByteArray& config)
{
    return QJsonDocument::fromJson(config).object()[QLatin1String("components")].toObject();
}
const QStringList kQuantityNames{"temperature", "humidity", "illuminance", "pressure", "wind_speed", "wind_direction"};

// The virtual sensor behind its Modbus TCP front end, with the stand-in
// gateway in front of it.
struct GatewayBus {
    explicit GatewayBus(const QStringList& arguments)
        : sensor(QStringList{"--listen", "tcp://127.0.0.1:0"} + kValues + arguments)
    {
        started = sensor.start();
        if (started)
            proxy = std::make_unique<GatewayProxy>(quint16(sensor.served().section(QLatin1Char(':'), -1).toUInt()));
        started = started && proxy->listen();
    }
    VirtualSensorProcess sensor;
    std::unique_ptr<GatewayProxy> proxy;
    bool started = false;
};

// A broker watched from the start, and a bridge polling sensors 1 and 2
// behind the stand-in gateway as bus "gw", with the bus's `settings`.
struct GatewayBridge {
    bool start(const QString& settings)
    {
        if (!broker.start() || !watcher.start(broker) || !gateway.started)
            return false;
        bridge = std::make_unique<BridgeProcess>(mqttTable(broker) + metricsTable(metrics)
                                                 + busTable("gw", gateway.proxy->address(), "1, 2", settings));
        bridge->start();
        return true;
    }
    Broker broker;
    MqttWatcher watcher;
    GatewayBus gateway{{"--sensor", "2"}};
    const quint16 metrics = freePort();
    std::unique_ptr<BridgeProcess> bridge;
};

// The metrics line that starts with `sample`, or empty.
QString metricsLine(quint16 port, const QString& sample)
{
    const QStringList lines = QString::fromUtf8(httpGet(port, "/metrics")).split(QLatin1Char('\n'));
    const QStringList found = lines.filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(sample)));
    return found.value(0);
}

}  // namespace

class TestBridgeService : public QObject {
    Q_OBJECT

private slots:
    void publishesDiscoveryStatesAndAvailability();
    void silentSensorGoesOfflineAndComesBack();
    void gatewayWithADeadLineBehindIt();
    void movesEntityConfigsToDeviceDiscovery();
    void gatewayRestart();
    void brokerRestart();
    void brokerNameUnanswered_data();
    void brokerNameUnanswered();
    void stopSignals_data();
    void stopSignals();
    void reload();
    void badFileOpensAndPublishesNothing();
    void prometheusScrapesTheEndpoint();
    void endpointRefusesWhatIsNotAScrape();
    void tls_data();
    void tls();
};

void TestBridgeService::publishesDiscoveryStatesAndAvailability()
{
    Broker broker;
    QVERIFY(broker.start());
    MqttWatcher live;
    QVERIFY(live.start(broker));
    VirtualSensorProcess pty(QStringList{"--sensor", "2"} + kValues);
    QVERIFY(pty.start());
    GatewayBus gateway({"--address", "5"});
    QVERIFY(gateway.started);

    BridgeProcess bridge(mqttTable(broker) + busTable("mast", comPort(pty), "1, 2")
                         + busTable("roof", gateway.proxy->address(), "5", "timeout = \"200ms\"\n"));
    bridge.start();
    for (const auto& [bus, address] : {std::pair{"mast", 1}, {"mast", 2}, {"roof", 5}})
        QVERIFY2(live.waitForMore(stateTopic(bus, address)), qPrintable(bridge.log().join('\n')));

    // The values in the window's units and decimals.
    const QJsonObject state = QJsonDocument::fromJson(live.last(stateTopic("mast", 2))).object();
    QCOMPARE(state[QLatin1String("address")].toInt(), 2);
    QCOMPARE(state[QLatin1String("temperature")].toDouble(), 21.29);
    QCOMPARE(state[QLatin1String("humidity")].toDouble(), 58.28);
    QCOMPARE(state[QLatin1String("illuminance")].toDouble(), 41290.0);
    QCOMPARE(state[QLatin1String("pressure")].toDouble(), 101.0);
    QCOMPARE(state[QLatin1String("wind_speed")].toDouble(), 2.41);
    QCOMPARE(state[QLatin1String("wind_direction")].toDouble(), 279.2);

    // What is retained reaches a subscriber that comes later: the bridge is
    // online, every sensor online, every quantity configured.
    MqttWatcher later;
    QVERIFY(later.start(broker));
    QCOMPARE(later.last(kBridgeAvailability), QByteArray("online"));
    for (const auto& [bus, address] : {std::pair{"mast", 1}, {"mast", 2}, {"roof", 5}}) {
        QCOMPARE(later.last(availabilityTopic(bus, address)), QByteArray("online"));
        const std::vector<MqttWatcher::Message> configs = later.on(configTopic(bus, address));
        QVERIFY2(configs.size() == 1 && configs[0].retained, qPrintable(configTopic(bus, address)));
        QCOMPARE(QJsonDocument::fromJson(configs[0].payload).object()[QLatin1String("state_topic")].toString(),
                 stateTopic(bus, address));
        const QJsonObject components = componentsOf(configs[0].payload);
        for (const QString& quantity : kQuantityNames)
            QVERIFY2(components.contains(quantity), qPrintable(quantity));
    }
    QVERIFY(later.on(kBridgeConfig).at(0).retained);
    for (const MqttWatcher::Message& message : later.messages())
        QVERIFY2(message.retained || message.topic.startsWith(QLatin1String("tv4182e/test/")) || message.topic.startsWith(QLatin1String("test/")),
                 qPrintable(message.topic));

    // Home Assistant's birth message: every config again, after the random
    // moment (at most 5 s) the bridge says it waits.
    live.forget();
    QElapsedTimer sinceBirth;
    sinceBirth.start();
    QVERIFY(broker.publish(QStringLiteral("homeassistant/status"), "online"));
    QVERIFY(live.waitForAny(kBridgeConfig));
    const qint64 answeredAfter = sinceBirth.elapsed();
    for (const auto& [bus, address] : {std::pair{"mast", 1}, {"mast", 2}, {"roof", 5}})
        QVERIFY(live.waitForAny(configTopic(bus, address)));
    QVERIFY(bridge.waitForLog(QStringLiteral("Home Assistant started: discovery sent again in \\d\\.\\d{3} s$")));
    const QString said = bridge.log().filter(QStringLiteral("discovery sent again in")).value(0);
    const double delay = said.section(QLatin1Char(' '), -2, -2).toDouble();
    QVERIFY2(delay >= 0 && delay <= 5.0, qPrintable(said));
    QVERIFY2(answeredAfter >= qint64(delay * 1000), qPrintable(QStringLiteral("%1 ms after the birth; %2").arg(answeredAfter).arg(said)));
    // One line an event, none a reading.
    QVERIFY2(bridge.log().size() < 12, qPrintable(bridge.log().join('\n')));
}

void TestBridgeService::silentSensorGoesOfflineAndComesBack()
{
    GatewayBridge site;
    QVERIFY(site.start(QStringLiteral("timeout = \"50ms\"\nretries = 1\n")));
    const MqttWatcher& watcher = site.watcher;
    GatewayBus& gateway = site.gateway;
    BridgeProcess& bridge = *site.bridge;
    const quint16 metrics = site.metrics;
    QVERIFY(watcher.waitFor(availabilityTopic("gw", 2), "online"));

    gateway.proxy->silence(2, true);
    QVERIFY(watcher.waitFor(availabilityTopic("gw", 2), "offline"));
    QVERIFY(bridge.waitForLog(QStringLiteral("^tv4182e-bridge: bus gw: sensor 2 offline after 3 readings in a row "
                                             "without an answer: no reply within 50 ms \\(2 tries\\)$")));
    // The others are read as before.
    QVERIFY(watcher.waitForMore(stateTopic("gw", 1), 3));
    QCOMPARE(metricsLine(metrics, QStringLiteral("tv4182e_sensor_up{bus=\"gw\",address=\"2\"}")),
             QStringLiteral("tv4182e_sensor_up{bus=\"gw\",address=\"2\"} 0"));
    QCOMPARE(metricsLine(metrics, QStringLiteral("tv4182e_temperature_celsius{bus=\"gw\",address=\"2\"}")), QString());
    QCOMPARE(metricsLine(metrics, QStringLiteral("tv4182e_temperature_celsius{bus=\"gw\",address=\"1\"}")),
             QStringLiteral("tv4182e_temperature_celsius{bus=\"gw\",address=\"1\"} 21.29"));
    QVERIFY(QRegularExpression(QStringLiteral("} [1-9][0-9]*$"))
                .match(metricsLine(metrics, QStringLiteral("tv4182e_request_failures_total{bus=\"gw\",address=\"2\",reason=\"timeout\"}")))
                .hasMatch());

    gateway.proxy->silence(2, false);
    QVERIFY(watcher.waitFor(availabilityTopic("gw", 2), "online"));
    QVERIFY(watcher.waitForMore(stateTopic("gw", 2)));
    QVERIFY(bridge.waitForLog(QStringLiteral("^tv4182e-bridge: bus gw: sensor 2 online$")));
    QCOMPARE(bridge.logged(QStringLiteral("sensor 2 online$")), 2);
}

// A gateway takes the connection while the RS-485 line behind it is dead:
// the bus is down, its line open, its sensors offline and why.
void TestBridgeService::gatewayWithADeadLineBehindIt()
{
    GatewayBridge site;
    QVERIFY(site.start(QStringLiteral("timeout = \"50ms\"\nretries = 0\n")));
    const Broker& broker = site.broker;
    const MqttWatcher& watcher = site.watcher;
    GatewayBus& gateway = site.gateway;
    BridgeProcess& bridge = *site.bridge;
    const quint16 metrics = site.metrics;
    const QString health = QStringLiteral("tv4182e/test/gw/health");
    QVERIFY2(watcher.waitFor(health, R"({"line_open":true,"state":"up"})"), qPrintable(bridge.log().join('\n')));
    const auto metric = [metrics](const QString& sample) {
        return metricsLine(metrics, sample).section(QLatin1Char(' '), -1);
    };
    QCOMPARE(metric(QStringLiteral("tv4182e_bus_up{bus=\"gw\"}")), QStringLiteral("1"));

    gateway.proxy->silence(1, true);
    gateway.proxy->silence(2, true);
    QVERIFY(watcher.waitFor(health, R"({"line_open":true,"state":"nobody_answers"})"));
    QVERIFY(bridge.waitForLog(QStringLiteral("^tv4182e-bridge: bus gw: down: the line is open, but no sensor answers$")));
    for (const int address : {1, 2}) {
        QVERIFY(watcher.waitFor(availabilityTopic("gw", address), "offline"));
        QCOMPARE(watcher.last(QStringLiteral("tv4182e/test/gw/%1/last_failure").arg(address)), QByteArray("timeout"));
    }
    QCOMPARE(metric(QStringLiteral("tv4182e_bus_up{bus=\"gw\"}")), QStringLiteral("0"));
    QCOMPARE(metric(QStringLiteral("tv4182e_bus_line_open{bus=\"gw\"}")), QStringLiteral("1"));
    QCOMPARE(metric(QStringLiteral("tv4182e_sensor_up{bus=\"gw\",address=\"1\"}")), QStringLiteral("0"));
    QVERIFY(metric(QStringLiteral("tv4182e_request_failures_total{bus=\"gw\",address=\"1\",reason=\"timeout\"}")).toInt() >= 3);
    QCOMPARE(metric(QStringLiteral("tv4182e_request_failures_total{bus=\"gw\",address=\"1\",reason=\"port\"}")), QStringLiteral("0"));
    // Home Assistant has the bus as a diagnostic of the bridge's device, and each sensor's last failure.
    MqttWatcher later;
    QVERIFY(later.start(broker));
    const QJsonObject busConfig = componentsOf(later.last(kBridgeConfig))[QLatin1String("gw_bus")].toObject();
    QCOMPARE(busConfig[QLatin1String("state_topic")].toString(), health);
    QCOMPARE(busConfig[QLatin1String("entity_category")].toString(), QStringLiteral("diagnostic"));
    const QJsonObject failureConfig = componentsOf(later.last(configTopic("gw", 1)))[QLatin1String("last_failure")].toObject();
    QCOMPARE(failureConfig[QLatin1String("state_topic")].toString(), QStringLiteral("tv4182e/test/gw/1/last_failure"));
    QVERIFY(failureConfig[QLatin1String("options")].toArray().contains(QStringLiteral("timeout")));
    QCOMPARE(later.last(health), QByteArray(R"({"line_open":true,"state":"nobody_answers"})"));

    // The line behind it is back.
    gateway.proxy->silence(1, false);
    QVERIFY(watcher.waitFor(health, R"({"line_open":true,"state":"up"})", 30000));
    QVERIFY(bridge.waitForLog(QStringLiteral("^tv4182e-bridge: bus gw: up: a sensor answers again$")));
    QCOMPARE(bridge.logged(QStringLiteral("bus gw: down")), 1);
}

// A broker still holds the configs of one entity each that the bridge
// published before device discovery: each is replaced with Home
// Assistant's migration payload, then the device's config names the same
// unique ids, then the old topic is cleared. Another program's config is
// left alone, and a second start finds nothing to move.
void TestBridgeService::movesEntityConfigsToDeviceDiscovery()
{
    Broker broker;
    QVERIFY(broker.start());
    std::map<QString, QString> oldIds;  // topic, unique id
    for (const QString& quantity : kQuantityNames)
        oldIds[QStringLiteral("homeassistant/sensor/tv4182e_test_mast_1/%1/config").arg(quantity)] =
            QStringLiteral("tv4182e_test_mast_1_") + quantity;
    oldIds[QStringLiteral("homeassistant/binary_sensor/tv4182e_test/connectivity/config")] = QStringLiteral("tv4182e_test_connectivity");
    for (const auto& [topic, id] : oldIds) {
        const QJsonObject config{{"name", id}, {"unique_id", id}, {"state_topic", stateTopic("mast", 1)},
                                 {"device", QJsonObject{{"identifiers", QJsonArray{"tv4182e_test_mast_1"}}}}};
        QVERIFY(broker.publishRetained(topic, QJsonDocument(config).toJson(QJsonDocument::Compact)));
    }
    const QString foreign = QStringLiteral("homeassistant/sensor/weather_station/temperature/config");
    QVERIFY(broker.publishRetained(foreign, R"({"unique_id":"weather_station_temperature"})"));
    MqttWatcher watcher;
    QVERIFY(watcher.start(broker));

    VirtualSensorProcess pty(kValues);
    QVERIFY(pty.start());
    const QByteArray config = mqttTable(broker) + busTable("mast", comPort(pty), "1");
    {
        BridgeProcess bridge(config);
        bridge.start();
        QVERIFY2(bridge.waitForLog(QStringLiteral("Home Assistant: 7 configs of one entity each moved to device discovery$")),
                 qPrintable(bridge.log().join('\n')));
        for (const auto& [topic, id] : oldIds)
            QVERIFY(watcher.waitFor(topic, QByteArray()));

        // In Home Assistant's order, topic by topic.
        const std::vector<MqttWatcher::Message> seen = watcher.messages();
        const auto firstIndex = [&](const QString& topic, const std::function<bool(const QByteArray&)>& matches) {
            for (std::size_t i = 0; i < seen.size(); ++i) {
                if (seen[i].topic == topic && !seen[i].retained && matches(seen[i].payload))
                    return int(i);
            }
            return -1;
        };
        const auto any = [](const QByteArray& payload) { return !payload.isEmpty(); };
        const int sensorConfig = firstIndex(configTopic("mast", 1), any);
        const int bridgeConfig = firstIndex(kBridgeConfig, any);
        QVERIFY(sensorConfig >= 0 && bridgeConfig >= 0);
        for (const auto& [topic, id] : oldIds) {
            const int migrate = firstIndex(topic, [](const QByteArray& payload) {
                return QJsonDocument::fromJson(payload).object()[QLatin1String("migrate_discovery")].toBool();
            });
            const int cleared = firstIndex(topic, [](const QByteArray& payload) { return payload.isEmpty(); });
            const int device = topic.contains(QLatin1String("binary_sensor")) ? bridgeConfig : sensorConfig;
            QVERIFY2(migrate >= 0 && migrate < device && device < cleared, qPrintable(topic));
        }
        // The same unique ids: the entities keep their history.
        std::set<QString> newIds;
        for (const QByteArray& deviceConfig : {watcher.last(configTopic("mast", 1)), watcher.last(kBridgeConfig)}) {
            const QJsonObject components = componentsOf(deviceConfig);
            for (auto it = components.begin(); it != components.end(); ++it)
                newIds.insert(it.value().toObject()[QLatin1String("unique_id")].toString());
        }
        for (const auto& [topic, id] : oldIds)
            QVERIFY2(newIds.contains(id), qPrintable(id));
    }

    // What the broker keeps now: no old config, the other program's as it was.
    MqttWatcher later;
    QVERIFY(later.start(broker));
    for (const auto& [topic, id] : oldIds)
        QCOMPARE(later.count(topic), 0);
    QCOMPARE(later.last(foreign), QByteArray(R"({"unique_id":"weather_station_temperature"})"));
    QVERIFY(later.on(configTopic("mast", 1)).at(0).retained);

    // Started again, the bridge has nothing to move.
    later.forget();
    BridgeProcess again(config);
    again.start();
    QVERIFY(again.waitForLog(QStringLiteral("MQTT: connected to")));
    QVERIFY(later.waitForAny(configTopic("mast", 1)));
    QVERIFY(later.waitForMore(stateTopic("mast", 1)));
    QCOMPARE(again.logged(QStringLiteral("moved to device discovery")), 0);
    for (const auto& [topic, id] : oldIds)
        QCOMPARE(later.count(topic), 0);
}

void TestBridgeService::gatewayRestart()
{
    Broker broker;
    QVERIFY(broker.start());
    MqttWatcher watcher;
    QVERIFY(watcher.start(broker));
    GatewayBus gateway({});
    QVERIFY(gateway.started);
    BridgeProcess bridge(mqttTable(broker) + busTable("gw", gateway.proxy->address(), "1", "timeout = \"50ms\"\n"));
    bridge.start();
    QVERIFY(watcher.waitFor(availabilityTopic("gw", 1), "online"));

    const quint16 port = gateway.proxy->port();
    gateway.proxy->goAway();
    QVERIFY(watcher.waitFor(availabilityTopic("gw", 1), "offline"));
    QVERIFY(bridge.waitForLog(QStringLiteral("^tv4182e-bridge: bus gw: cannot open tcp://127\\.0\\.0\\.1:%1: connection "
                                             "refused: nothing listens at that port; trying again")
                                  .arg(port)));

    QVERIFY(gateway.proxy->listen(port));
    QVERIFY(watcher.waitFor(availabilityTopic("gw", 1), "online"));
    QVERIFY(watcher.waitForMore(stateTopic("gw", 1)));
    QVERIFY(bridge.waitForLog(QStringLiteral("^tv4182e-bridge: bus gw: tcp://127\\.0\\.0\\.1:%1 is open again$").arg(port)));
    // Tried again and again while it was away, said once.
    QVERIFY2(bridge.logged(QStringLiteral("bus gw: cannot open")) == 1, qPrintable(bridge.log().join('\n')));
}

void TestBridgeService::brokerRestart()
{
    Broker broker;
    QVERIFY(broker.start());
    VirtualSensorProcess pty(kValues);
    QVERIFY(pty.start());
    const quint16 metrics = freePort();
    BridgeProcess bridge(mqttTable(broker) + metricsTable(metrics) + busTable("mast", comPort(pty), "1"));
    bridge.start();
    QVERIFY(bridge.waitForLog(QStringLiteral("MQTT: connected to")));
    QVERIFY(bridge.waitForLog(QStringLiteral("sensor 1 online$")));

    broker.stop();
    QVERIFY(bridge.waitForLog(QStringLiteral("^tv4182e-bridge: MQTT: the connection to mqtt://127\\.0\\.0\\.1:%1 was lost: "
                                             ".*; connecting again$")
                                  .arg(broker.port())));
    // The endpoint works while the broker is down, and says so.
    QVERIFY(waitUntil([&] { return metricsLine(metrics, "tv4182e_mqtt_connected") == "tv4182e_mqtt_connected 0"; }));
    QCOMPARE(metricsLine(metrics, QStringLiteral("tv4182e_temperature_celsius{bus=\"mast\",address=\"1\"}")),
             QStringLiteral("tv4182e_temperature_celsius{bus=\"mast\",address=\"1\"} 21.29"));

    // A broker that forgot everything hears it all again.
    QVERIFY(broker.start(broker.port()));
    QVERIFY(bridge.waitForLog(QStringLiteral("MQTT: connected to"), 15000));
    QVERIFY(waitUntil([&] { return bridge.logged(QStringLiteral("MQTT: connected to")) == 2; }));
    MqttWatcher watcher;
    QVERIFY(watcher.start(broker));
    QVERIFY(watcher.waitFor(kBridgeAvailability, "online"));
    QVERIFY(watcher.on(kBridgeAvailability).at(0).retained);
    QVERIFY(watcher.waitFor(availabilityTopic("mast", 1), "online"));
    QVERIFY(watcher.waitForAny(configTopic("mast", 1)));
    QVERIFY(watcher.waitForMore(stateTopic("mast", 1)));
}

void TestBridgeService::brokerNameUnanswered_data()
{
    QTest::addColumn<bool>("stopFirst");  // SIGTERM comes while the lookup still waits

    QTest::newRow("the lookup gives up") << false;
    QTest::newRow("stopped while it waits") << true;
}

// The broker's name server does not answer: the service polls and answers
// scrapes meanwhile, says why once the lookup gives up, and stops cleanly.
void TestBridgeService::brokerNameUnanswered()
{
    VirtualSensorProcess pty(kValues);
    QVERIFY(pty.start());
    const quint16 metrics = freePort();
    QTemporaryDir folder;
    const QString answers = folder.filePath(QStringLiteral("answers"));
    QCOMPARE(::mkfifo(QFile::encodeName(answers).constData(), 0600), 0);
    BridgeProcess bridge("[mqtt]\nurl = \"mqtt://broker.unanswered:1883\"\nbridge_id = \"test\"\n\n" + metricsTable(metrics)
                         + busTable("mast", comPort(pty), "1"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TV4182E_UNANSWERED_NAME_SERVER));
    environment.insert(QStringLiteral("TV4182E_NAME_SERVER_ANSWERS"), answers);
    // The sanitizer wants its own library first; the name server comes first here.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
    bridge.process().setProcessEnvironment(environment);
    bridge.start();

    QVERIFY2(bridge.waitForLog(QStringLiteral("sensor 1 online$")), qPrintable(bridge.log().join('\n')));
    QCOMPARE(metricsLine(metrics, QStringLiteral("tv4182e_mqtt_connected")), QStringLiteral("tv4182e_mqtt_connected 0"));
    QCOMPARE(bridge.logged(QStringLiteral("MQTT: cannot connect")), 0);
    QFETCH(bool, stopFirst);
    if (stopFirst) {
        bridge.signal(SIGTERM);
        QVERIFY(bridge.waitForLog(QStringLiteral("SIGTERM: stopping$")));
    }

    // The name server gives up on this lookup and the next ones.
    QFile nameServer(answers);
    QVERIFY(nameServer.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    QCOMPARE(nameServer.write(QByteArray(100, 'x')), qint64(100));
    if (!stopFirst) {
        const QString gaveUp = QStringLiteral("^tv4182e-bridge: MQTT: cannot connect to mqtt://broker\\.unanswered:1883: .+; trying again");
        QVERIFY2(bridge.waitForLog(gaveUp), qPrintable(bridge.log().join('\n')));
        bridge.signal(SIGTERM);
    }
    QVERIFY(bridge.waitForFinished(5000));
    QCOMPARE(bridge.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(bridge.process().exitCode(), 0);
    QCOMPARE(bridge.log().last(), QStringLiteral("tv4182e-bridge: SIGTERM: stopping"));
}

void TestBridgeService::stopSignals_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QString>("said");  // empty: no goodbye, the broker's last will
    QTest::addColumn<int>("timeoutMs");

    QTest::newRow("SIGTERM") << int(SIGTERM) << "SIGTERM: stopping" << 100;
    QTest::newRow("SIGINT") << int(SIGINT) << "SIGINT: stopping" << 100;
    // A reading waiting 20 s for its reply is abandoned at once.
    QTest::newRow("SIGTERM while a reading waits") << int(SIGTERM) << "SIGTERM: stopping" << 20000;
    QTest::newRow("killed: the last will") << int(SIGKILL) << QString() << 100;
}

void TestBridgeService::stopSignals()
{
    QFETCH(int, signalNumber);
    QFETCH(QString, said);
    QFETCH(int, timeoutMs);

    Broker broker;
    QVERIFY(broker.start());
    MqttWatcher watcher;
    QVERIFY(watcher.start(broker));
    // Sensor 1 answers; nobody answers at 9.
    VirtualSensorProcess pty(kValues);
    QVERIFY(pty.start());
    BridgeProcess bridge(mqttTable(broker) + busTable("mast", comPort(pty), "1, 9", QStringLiteral("timeout = \"%1ms\"\n").arg(timeoutMs)));
    bridge.start();
    QVERIFY(watcher.waitFor(kBridgeAvailability, "online"));
    QVERIFY(watcher.waitForAny(stateTopic("mast", 1)));

    bridge.signal(signalNumber);
    QVERIFY(bridge.waitForFinished(5000));
    QVERIFY(watcher.waitFor(kBridgeAvailability, "offline", 5000));
    MqttWatcher later;
    QVERIFY(later.start(broker));
    QCOMPARE(later.last(kBridgeAvailability), QByteArray("offline"));
    if (said.isEmpty())
        return;
    QCOMPARE(bridge.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(bridge.process().exitCode(), 0);
    QCOMPARE(bridge.log().last(), QStringLiteral("tv4182e-bridge: ") + said);
}

void TestBridgeService::reload()
{
    Broker broker;
    QVERIFY(broker.start());
    MqttWatcher watcher;
    QVERIFY(watcher.start(broker));
    VirtualSensorProcess pty(QStringList{"--sensor", "2"} + kValues);
    QVERIFY(pty.start());
    GatewayBus gateway({"--address", "5"});
    QVERIFY(gateway.started);
    const QByteArray before = mqttTable(broker) + busTable("mast", comPort(pty), "1, 2");
    BridgeProcess bridge(before);
    bridge.start();
    QVERIFY(watcher.waitFor(availabilityTopic("mast", 2), "online"));

    // A bad file is refused with its reason, and the one in use goes on.
    bridge.rewrite(mqttTable(broker) + busTable("mast", comPort(pty), "1, 2, 300"));
    bridge.signal(SIGHUP);
    QVERIFY(bridge.waitForLog(QStringLiteral("^tv4182e-bridge: SIGHUP: %1:8:20: bus\\.addresses: 300 is not an address 1 to "
                                             "247; the configuration in use is kept$")
                                  .arg(QRegularExpression::escape(bridge.configPath()))));
    QVERIFY(watcher.waitForMore(stateTopic("mast", 2), 2));

    // A good one: sensor 2 leaves, Home Assistant forgets it; the gateway's bus comes.
    bridge.rewrite(mqttTable(broker) + busTable("mast", comPort(pty), "1") + busTable("roof", gateway.proxy->address(), "5"));
    bridge.signal(SIGHUP);
    QVERIFY(bridge.waitForLog(QStringLiteral("SIGHUP: .* read again: 2 sensors on 2 buses$")));
    QVERIFY(watcher.waitFor(configTopic("mast", 2), QByteArray()));
    QVERIFY(watcher.waitFor(availabilityTopic("mast", 2), QByteArray()));
    QVERIFY(watcher.waitForAny(configTopic("roof", 5)));
    QVERIFY(watcher.waitForAny(stateTopic("roof", 5)));
    QVERIFY(watcher.waitForMore(stateTopic("mast", 1)));
    const int fromTwo = watcher.count(stateTopic("mast", 2));
    QVERIFY(watcher.waitForMore(stateTopic("mast", 1), 3));
    QCOMPARE(watcher.count(stateTopic("mast", 2)), fromTwo);

    // The gateway's bus leaves: its entity goes from the bridge's device, its health from the broker.
    QVERIFY(watcher.waitForAny(QStringLiteral("tv4182e/test/roof/health")));
    bridge.rewrite(mqttTable(broker) + busTable("mast", comPort(pty), "1"));
    bridge.signal(SIGHUP);
    QVERIFY(bridge.waitForLog(QStringLiteral("SIGHUP: .* read again: 1 sensor on 1 bus$")));
    QVERIFY(watcher.waitFor(QStringLiteral("tv4182e/test/roof/health"), QByteArray()));
    QVERIFY(watcher.waitFor(configTopic("roof", 5), QByteArray()));
    QVERIFY(waitUntil([&] { return componentsOf(watcher.last(kBridgeConfig)).contains(QLatin1String("roof_bus")); }));
    QCOMPARE(componentsOf(watcher.last(kBridgeConfig))[QLatin1String("roof_bus")].toObject(),
             (QJsonObject{{"platform", "binary_sensor"}}));
}

void TestBridgeService::badFileOpensAndPublishesNothing()
{
    Broker broker;
    QVERIFY(broker.start());
    MqttWatcher watcher;
    QVERIFY(watcher.start(broker));
    VirtualSensorProcess pty(QStringList{"--verbose"} + kValues);
    QVERIFY(pty.start());

    const QByteArray good = mqttTable(broker) + busTable("mast", comPort(pty), "1, 2");
    BridgeProcess checked(good);
    checked.start({"--check"});
    QVERIFY(checked.waitForFinished());
    QCOMPARE(checked.process().exitCode(), 0);
    QCOMPARE(checked.out(), QStringList{"bus mast: " + comPort(pty) + " at 9600 baud, addresses 1, 2, every 100 ms, timeout 500 ms, 2 retries"});

    for (const QStringList& arguments : {QStringList{}, QStringList{"--check"}}) {
        BridgeProcess bad(mqttTable(broker) + busTable("mast", comPort(pty), "1, 2") + "baud = 9601\n");
        bad.start(arguments);
        QVERIFY(bad.waitForFinished());
        QCOMPARE(bad.process().exitCode(), 2);
        QCOMPARE(bad.log(), QStringList{bad.configPath() + ":11:8: bus.baud: must be a number the sensor takes: "
                                                            "4800, 9600, 14400 or 19200"});
    }
    // Nothing reached the sensor or the broker: the broker's next message is the test's own.
    QCOMPARE(pty.requestsLogged(), 0);
    watcher.forget();
    QVERIFY(broker.publish(QStringLiteral("test/after"), "marker"));
    QVERIFY(watcher.waitFor(QStringLiteral("test/after"), "marker"));
    QCOMPARE(watcher.messages().size(), std::size_t(1));
}

void TestBridgeService::prometheusScrapesTheEndpoint()
{
    VirtualSensorProcess pty(QStringList{"--sensor", "3"} + kValues);
    QVERIFY(pty.start());
    const quint16 metrics = freePort();
    // The endpoint alone, no broker.
    BridgeProcess bridge(metricsTable(metrics) + busTable("mast", comPort(pty), "1, 3, 9", "timeout = \"50ms\"\n"));
    bridge.start();
    QVERIFY(bridge.waitForLog(QStringLiteral("sensor 9 offline")));

    QTemporaryDir folder;
    const quint16 prometheusPort = freePort();
    writeFile(folder.filePath("prometheus.yml"),
              QStringLiteral("global:\n  scrape_interval: 100ms\n  scrape_timeout: 90ms\nscrape_configs:\n  - job_name: bridge\n"
                             "    static_configs:\n      - targets: [\"127.0.0.1:%1\"]\n")
                  .arg(metrics)
                  .toUtf8());
    ChildLines prometheus;
    prometheus.process.start(QStringLiteral("prometheus"),
                             {"--config.file=" + folder.filePath("prometheus.yml"), "--storage.tsdb.path=" + folder.filePath("data"),
                              QStringLiteral("--web.listen-address=127.0.0.1:%1").arg(prometheusPort)});
    QVERIFY(prometheus.waitForLine(prometheus.err, QRegularExpression(QStringLiteral("Server is ready to receive web requests"))));

    // Each query's results as "labels value" lines, sorted.
    const auto query = [&](const QString& expression) {
        const QByteArray answer = httpGet(prometheusPort, "/api/v1/query?query=" + QUrl::toPercentEncoding(expression));
        const QJsonObject body = QJsonDocument::fromJson(answer.mid(answer.indexOf("\r\n\r\n") + 4)).object();
        QStringList results;
        for (const QJsonValue result : body[QLatin1String("data")].toObject()[QLatin1String("result")].toArray()) {
            const QJsonObject labels = result[QLatin1String("metric")].toObject();
            results << QStringLiteral("%1 %2 %3")
                           .arg(labels[QLatin1String("bus")].toString(), labels[QLatin1String("address")].toString(),
                                result[QLatin1String("value")].toArray().at(1).toString());
        }
        results.sort();
        return results;
    };
    // Scraped and parsed: the values of the sensors that answer, in base units.
    QTRY_COMPARE_WITH_TIMEOUT(query(QStringLiteral("up{job=\"bridge\"}")), QStringList{"  1"}, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(query(QStringLiteral("tv4182e_air_pressure_pascals")),
                              (QStringList{"mast 1 101000", "mast 3 101000"}), 15000);
    QCOMPARE(query(QStringLiteral("tv4182e_relative_humidity_ratio")), (QStringList{"mast 1 0.5828", "mast 3 0.5828"}));
    QCOMPARE(query(QStringLiteral("tv4182e_sensor_up")), (QStringList{"mast 1 1", "mast 3 1", "mast 9 0"}));
    QCOMPARE(query(QStringLiteral("tv4182e_build_info")), QStringList{"  1"});
}

void TestBridgeService::endpointRefusesWhatIsNotAScrape()
{
    VirtualSensorProcess pty(kValues);
    QVERIFY(pty.start());
    const quint16 metrics = freePort();
    BridgeProcess bridge(metricsTable(metrics) + busTable("mast", comPort(pty), "1"));
    bridge.start();
    QVERIFY(bridge.waitForLog(QStringLiteral("sensor 1 online$")));

    const QByteArray scrape = httpGet(metrics, "/metrics");
    QVERIFY2(scrape.startsWith("HTTP/1.1 200 OK\r\n"), scrape.left(100).constData());
    QVERIFY(scrape.contains("\r\nContent-Type: text/plain; version=0.0.4; charset=utf-8\r\n"));
    QVERIFY(httpGet(metrics, "/").startsWith("HTTP/1.1 404 Not Found\r\n"));
    QVERIFY(httpGet(metrics, "/metrics/../etc").startsWith("HTTP/1.1 404 Not Found\r\n"));
    // A head that never ends is cut off, not kept.
    QVERIFY(httpGet(metrics, "/metrics" + QByteArray(10000, 'x')).startsWith("HTTP/1.1 431 "));

    // Idle connections take only so many places, and give way to a scrape.
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 16; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->connectToHost(QHostAddress::LocalHost, metrics);
        QVERIFY(idle.back()->waitForConnected(5000));
    }
    QVERIFY(httpGet(metrics, "/metrics").startsWith("HTTP/1.1 200 OK\r\n"));
    idle.clear();
    QTRY_VERIFY_WITH_TIMEOUT(httpGet(metrics, "/metrics").startsWith("HTTP/1.1 200 OK\r\n"), 10000);
}

void TestBridgeService::tls_data()
{
    // The broker the bridge meets first on its port: one with a certificate
    // from the authority in the bridge's ca_file, none yet, or one from
    // another authority; then, where `thenTrusted`, one it trusts.
    QTest::addColumn<QString>("first");
    QTest::addColumn<bool>("thenTrusted");
    QTest::addColumn<QString>("said");  // a log line that must come

    const QString connected = QStringLiteral("MQTT: connected to mqtts://");
    QTest::newRow("trusted") << "trusted" << false << connected;
    // A TLS connection refused at first is tried again until the broker is there.
    QTest::newRow("trusted, broker started later") << "none" << true << connected;
    QTest::newRow("another authority") << "untrusted" << false
                                       << "MQTT: cannot connect to mqtts://127\\.0\\.0\\.1:\\d+: .*certificate verify failed";
    // A refused certificate is tried again too: the broker given one the
    // bridge trusts is reached without a restart of the bridge.
    QTest::newRow("another authority, then a trusted one") << "untrusted" << true << connected;
}

void TestBridgeService::tls()
{
    QFETCH(QString, first);
    QFETCH(bool, thenTrusted);
    QFETCH(QString, said);

    TestAuthority authority;
    QVERIFY(authority.make());
    TestAuthority other;
    QVERIFY(other.make());
    VirtualSensorProcess pty(kValues);
    QVERIFY(pty.start());
    Broker broker;
    const quint16 port = freePort();
    if (first != QLatin1String("none"))
        QVERIFY(broker.start(port, (first == QLatin1String("trusted") ? authority : other).listenerSettings()));
    BridgeProcess bridge(QStringLiteral("[mqtt]\nurl = \"mqtts://127.0.0.1:%1\"\nca_file = \"%2\"\nbridge_id = \"test\"\n\n")
                             .arg(port)
                             .arg(authority.file("ca.crt"))
                             .toUtf8()
                         + busTable("mast", comPort(pty), "1"));
    bridge.start();
    if (thenTrusted) {
        QVERIFY2(bridge.waitForLog(QStringLiteral("MQTT: cannot connect to mqtts://")), qPrintable(bridge.log().join('\n')));
        broker.stop();
        QVERIFY(broker.start(port, authority.listenerSettings()));
    }
    QVERIFY2(bridge.waitForLog(said), qPrintable(bridge.log().join('\n')));
    if (!said.startsWith(QLatin1String("MQTT: connected"))) {
        QCOMPARE(bridge.logged(QStringLiteral("MQTT: connected")), 0);
        return;
    }
    // What it published came through the encrypted connection.
    QProcess subscriber;
    subscriber.start(QStringLiteral("mosquitto_sub"), {"-h", "127.0.0.1", "-p", QString::number(port), "--cafile",
                                                       authority.file("ca.crt"), "-t", stateTopic("mast", 1), "-C", "1"});
    QVERIFY(subscriber.waitForFinished(15000));
    QCOMPARE(QJsonDocument::fromJson(subscriber.readAllStandardOutput()).object()[QLatin1String("temperature")].toDouble(), 21.29);
}

QTEST_GUILESS_MAIN(TestBridgeService)
#include "tst_bridge_service.moc"
