// What the bridge says of a reading, without a broker: the values as the
// window shows them, the state message, Home Assistant's discovery configs
// (their templates applied to the state message as Home Assistant applies
// them), the metrics text, and when a sensor counts as offline.
#include "bridge/metrics_text.h"
#include "bridge/mqtt_messages.h"
#include "bridge/sensor_model.h"
#include "bus/sensor_health.h"
#include "device/sensor_operations.h"
#include "protocol/register_map.h"
#include "support/reply_bytes.h"
#include "tv4182e_version.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <map>
#include <set>

namespace {

using Registers = std::array<int, kQuantityCount>;

PhysicalValues valuesOf(const Registers& r)
{
    return physicalValuesOf(measurementsIn(blockReply({r[0], r[1], r[2], r[3], r[4], r[5]})));
}

MqttSettings mqttSettings()
{
    MqttSettings settings;
    settings.bridgeId = QStringLiteral("roof");
    return settings;
}

BusSettings mastBus()
{
    BusSettings bus;
    bus.name = QStringLiteral("mast");
    bus.addresses = {1, 7};
    bus.period = std::chrono::milliseconds(2000);
    bus.timeout = std::chrono::milliseconds(100);
    bus.retries = 2;
    return bus;
}

QJsonObject jsonObject(const QByteArray& payload)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    return error.error == QJsonParseError::NoError ? document.object() : QJsonObject();
}

// A device config's components as Home Assistant reads them: abbreviated
// keys written out, and the options at the top (the device, the origin,
// the shared state topic and availability) given to every component that
// does not set its own.
std::map<QString, QJsonObject> componentsAsRead(const QByteArray& payload)
{
    static const std::map<QString, QString> kAbbreviations{
        {"dev", "device"}, {"o", "origin"}, {"cmps", "components"}, {"p", "platform"},
        {"stat_t", "state_topic"}, {"uniq_id", "unique_id"}, {"avty", "availability"},
        {"avty_mode", "availability_mode"}, {"avty_t", "availability_topic"}, {"val_tpl", "value_template"},
        {"unit_of_meas", "unit_of_measurement"}, {"dev_cla", "device_class"}, {"stat_cla", "state_class"},
        {"exp_aft", "expire_after"}, {"ent_cat", "entity_category"}, {"json_attr_t", "json_attributes_topic"},
        {"pl_on", "payload_on"}, {"pl_off", "payload_off"}, {"sug_dsp_prc", "suggested_display_precision"},
        {"ops", "options"}, {"ids", "identifiers"}, {"mdl", "model"}, {"sw", "sw_version"}, {"url", "support_url"},
        {"t", "topic"},
    };
    const std::function<QJsonValue(const QJsonValue&)> expand = [&](const QJsonValue& value) -> QJsonValue {
        if (value.isArray()) {
            QJsonArray array;
            for (const QJsonValue& item : value.toArray())
                array.append(expand(item));
            return array;
        }
        if (!value.isObject())
            return value;
        QJsonObject object;
        const QJsonObject given = value.toObject();
        for (auto it = given.begin(); it != given.end(); ++it) {
            const auto full = kAbbreviations.find(it.key());
            object.insert(full == kAbbreviations.end() ? it.key() : full->second, expand(it.value()));
        }
        return object;
    };
    const QJsonObject config = expand(jsonObject(payload)).toObject();
    std::map<QString, QJsonObject> read;
    const QJsonObject components = config[QLatin1String("components")].toObject();
    for (auto it = components.begin(); it != components.end(); ++it) {
        QJsonObject component = it.value().toObject();
        for (auto shared = config.begin(); shared != config.end(); ++shared) {
            const bool always = shared.key() == QLatin1String("device") || shared.key() == QLatin1String("origin");
            if (shared.key() != QLatin1String("components") && (always || !component.contains(shared.key())))
                component.insert(shared.key(), shared.value());
        }
        read[it.key()] = component;
    }
    return read;
}

// What Home Assistant shows for a config: its value_template (only the one
// form the bridge writes, "{{ value_json.NAME }}") applied to the state
// message, rounded to the suggested precision.
QString shownByHomeAssistant(const QJsonObject& config, const QByteArray& state)
{
    static const QRegularExpression form(QStringLiteral("^\\{\\{ value_json\\.([a-z_]+) \\}\\}$"));
    const QRegularExpressionMatch match = form.match(config[QLatin1String("value_template")].toString());
    if (!match.hasMatch())
        return QStringLiteral("(template of another form)");
    const QJsonValue value = jsonObject(state).value(match.captured(1));
    if (!value.isDouble())
        return QStringLiteral("(no number %1 in the state)").arg(match.captured(1));
    return QString::number(value.toDouble(), 'f', config[QLatin1String("suggested_display_precision")].toInt());
}

}  // namespace

class TestBridgeMessages : public QObject {
    Q_OBJECT

private slots:
    void valuesAsTheWindowShows_data();
    void valuesAsTheWindowShows();
    void templatesGiveTheWindowsValues();
    void discoveryContent();
    void legacyDeviceClasses();
    void metricsOfOnlineAndOfflineSensors();
};

void TestBridgeMessages::valuesAsTheWindowShows_data()
{
    QTest::addColumn<Registers>("registers");
    QTest::newRow("typical") << Registers{2129, 5828, 4129, 101, 241, 2792};
    QTest::newRow("zeros") << Registers{0, 0, 0, 0, 0, 0};
    QTest::newRow("small fractions") << Registers{5, 1, 1, 1, 9, 7};
    // Measurements are never signed: 65535 shows 655.35.
    QTest::newRow("largest") << Registers{65535, 65535, 65535, 65535, 65535, 65535};
}

void TestBridgeMessages::valuesAsTheWindowShows()
{
    QFETCH(Registers, registers);
    const PhysicalValues values = valuesOf(registers);
    for (const Quantity quantity : kQuantities) {
        const auto i = std::size_t(quantity);
        QCOMPARE(values[i].text(), displayText(measurementEntry(int(i))->display, registers[i], QLocale::c()));
        QCOMPARE(values[i].decimals, quantityDecimals(quantity));
    }
}

void TestBridgeMessages::templatesGiveTheWindowsValues()
{
    const MqttTopics topics(mqttSettings());
    const Registers registers{2130, 5800, 4129, 101, 5, 2790};
    const SensorReading reading{std::chrono::system_clock::time_point(std::chrono::milliseconds(1797266470205)),
                                valuesOf(registers)};
    const QByteArray state = statePayload(QStringLiteral("mast"), 7, reading);
    const QJsonObject stateObject = jsonObject(state);
    QCOMPARE(stateObject[QLatin1String("time")].toString(), QStringLiteral("2026-12-14T16:41:10.205Z"));
    QCOMPARE(stateObject[QLatin1String("bus")].toString(), QStringLiteral("mast"));
    QCOMPARE(stateObject[QLatin1String("address")].toInt(), 7);
    // The window's decimals stay, trailing zeros too.
    QVERIFY2(state.contains("\"temperature\":21.30,") && state.contains("\"wind_speed\":0.05,"), state.constData());

    const std::map<QString, QJsonObject> components = componentsAsRead(sensorDiscovery(topics, mastBus(), 7).payload);
    for (const Quantity quantity : kQuantities) {
        const auto i = std::size_t(quantity);
        const QJsonObject config = components.at(quantityName(quantity));
        QCOMPARE(config[QLatin1String("state_topic")].toString(), topics.sensorState(QStringLiteral("mast"), 7));
        QCOMPARE(shownByHomeAssistant(config, state), displayText(measurementEntry(int(i))->display, registers[i], QLocale::c()));
    }
}

void TestBridgeMessages::discoveryContent()
{
    const MqttTopics topics(mqttSettings());
    const BusSettings bus = mastBus();
    struct Expected {
        const char* unit;
        const char* deviceClass;  // empty: none
        const char* stateClass;
    };
    const std::map<QString, Expected> expected{
        {"temperature", {"°C", "temperature", "measurement"}},
        {"humidity", {"%", "humidity", "measurement"}},
        {"illuminance", {"lx", "illuminance", "measurement"}},
        {"pressure", {"kPa", "atmospheric_pressure", "measurement"}},
        {"wind_speed", {"m/s", "wind_speed", "measurement"}},
        // Averaged as an angle in Home Assistant's statistics.
        {"wind_direction", {"°", "wind_direction", "measurement_angle"}},
    };
    const QJsonObject origin{{"name", "tv4182e-bridge"}, {"sw_version", kProgramVersion}, {"support_url", kProgramHomepage}};
    std::set<QString> uniqueIds;
    for (const std::uint8_t address : bus.addresses) {
        // One retained config a sensor.
        const MqttMessage message = sensorDiscovery(topics, bus, address);
        QCOMPARE(message.topic, QStringLiteral("homeassistant/device/tv4182e_roof_mast_%1/config").arg(address));
        QVERIFY(message.retain);
        const std::map<QString, QJsonObject> components = componentsAsRead(message.payload);
        QCOMPARE(int(components.size()), int(kQuantityCount) + 1);
        for (const auto& [name, component] : components) {
            QVERIFY(uniqueIds.insert(component[QLatin1String("unique_id")].toString()).second);
            QCOMPARE(component[QLatin1String("platform")].toString(), QStringLiteral("sensor"));
            QCOMPARE(component[QLatin1String("origin")].toObject(), origin);
            const QJsonObject device = component[QLatin1String("device")].toObject();
            QCOMPARE(device[QLatin1String("identifiers")].toArray(), QJsonArray{QStringLiteral("tv4182e_roof_mast_%1").arg(address)});
            QCOMPARE(device[QLatin1String("name")].toString(), QStringLiteral("TV4182E mast %1").arg(address));
            QCOMPARE(device[QLatin1String("model")].toString(), QStringLiteral("TV4182E"));
            QCOMPARE(device[QLatin1String("via_device")].toString(), topics.bridgeDeviceId());
            QCOMPARE(component[QLatin1String("availability_mode")].toString(), QStringLiteral("all"));
            if (name == QLatin1String("last_failure"))
                continue;
            QVERIFY2(expected.contains(name), qPrintable(name));
            // The entity's id as before device discovery: its history stays.
            QCOMPARE(component[QLatin1String("unique_id")].toString(), QStringLiteral("tv4182e_roof_mast_%1_%2").arg(address).arg(name));
            QCOMPARE(component[QLatin1String("state_topic")].toString(), QStringLiteral("tv4182e/roof/mast/%1/state").arg(address));
            QCOMPARE(component[QLatin1String("unit_of_measurement")].toString(), QString::fromUtf8(expected.at(name).unit));
            QCOMPARE(component[QLatin1String("device_class")].toString(), QString::fromUtf8(expected.at(name).deviceClass));
            QCOMPARE(component[QLatin1String("state_class")].toString(), QString::fromUtf8(expected.at(name).stateClass));
            QCOMPARE(component[QLatin1String("availability")].toArray(),
                     (QJsonArray{QJsonObject{{"topic", "tv4182e/roof/availability"}},
                                 QJsonObject{{"topic", QStringLiteral("tv4182e/roof/mast/%1/availability").arg(address)}}}));
            // Three rounds: a round of 2 sensors × 3 tries × 100 ms is shorter than the period of 2 s.
            QCOMPARE(component[QLatin1String("expire_after")].toInt(), 6);
        }
        // Why it fails, shown while it is offline: the bridge's availability alone.
        const QJsonObject failure = components.at(QStringLiteral("last_failure"));
        QCOMPARE(failure[QLatin1String("state_topic")].toString(), QStringLiteral("tv4182e/roof/mast/%1/last_failure").arg(address));
        QCOMPARE(failure[QLatin1String("availability")].toArray(), (QJsonArray{QJsonObject{{"topic", "tv4182e/roof/availability"}}}));
        QCOMPARE(failure[QLatin1String("entity_category")].toString(), QStringLiteral("diagnostic"));
        QCOMPARE(failure[QLatin1String("device_class")].toString(), QStringLiteral("enum"));
        QCOMPARE(failure[QLatin1String("options")].toArray(),
                 (QJsonArray{"timeout", "damaged", "exception", "line_not_quiet", "port", "flood"}));
    }
    QCOMPARE(uniqueIds.size(), 2 * (kQuantityCount + 1));

    // The device the sensors come through, with its connection and a
    // diagnostic per bus; a bus taken out is named for removal.
    const MqttMessage bridge = bridgeDiscovery(topics, {QStringLiteral("mast"), QStringLiteral("roof")}, {QStringLiteral("cellar")});
    QCOMPARE(bridge.topic, QStringLiteral("homeassistant/device/tv4182e_roof/config"));
    const std::map<QString, QJsonObject> components = componentsAsRead(bridge.payload);
    QCOMPARE(int(components.size()), 4);
    const QJsonObject connection = components.at(QStringLiteral("connectivity"));
    QCOMPARE(connection[QLatin1String("unique_id")].toString(), QStringLiteral("tv4182e_roof_connectivity"));
    QCOMPARE(connection[QLatin1String("state_topic")].toString(), topics.bridgeAvailability());
    QCOMPARE(connection[QLatin1String("device")].toObject()[QLatin1String("identifiers")].toArray(), QJsonArray{topics.bridgeDeviceId()});
    const QJsonObject mast = components.at(QStringLiteral("mast_bus"));
    QCOMPARE(mast[QLatin1String("platform")].toString(), QStringLiteral("binary_sensor"));
    QCOMPARE(mast[QLatin1String("state_topic")].toString(), QStringLiteral("tv4182e/roof/mast/health"));
    QCOMPARE(mast[QLatin1String("json_attributes_topic")].toString(), QStringLiteral("tv4182e/roof/mast/health"));
    QCOMPARE(mast[QLatin1String("device_class")].toString(), QStringLiteral("connectivity"));
    QCOMPARE(mast[QLatin1String("entity_category")].toString(), QStringLiteral("diagnostic"));
    QCOMPARE(mast[QLatin1String("value_template")].toString(), QStringLiteral("{{ 'ON' if value_json.state == 'up' else 'OFF' }}"));
    QCOMPARE(busHealthMessage(topics, QStringLiteral("mast"), BusState::NobodyAnswers).payload,
             QByteArray(R"({"line_open":true,"state":"nobody_answers"})"));
    QCOMPARE(busHealthMessage(topics, QStringLiteral("mast"), BusState::LineDown).payload,
             QByteArray(R"({"line_open":false,"state":"line_down"})"));
    QJsonObject removed = components.at(QStringLiteral("cellar_bus"));
    removed.remove(QLatin1String("device"));
    removed.remove(QLatin1String("origin"));
    QCOMPARE(removed, (QJsonObject{{"platform", "binary_sensor"}}));

    // A slow bus: 2 sensors × 3 tries × 1 s is longer than the period.
    BusSettings slow = bus;
    slow.timeout = std::chrono::milliseconds(1000);
    QCOMPARE(expireAfterSeconds(slow), 18);
}

// For Home Assistant before wind direction and atmospheric pressure had
// classes: the classes it had, and no other change.
void TestBridgeMessages::legacyDeviceClasses()
{
    const MqttTopics topics(mqttSettings());
    const MqttMessage current = sensorDiscovery(topics, mastBus(), 7);
    const MqttMessage legacy = sensorDiscovery(topics, mastBus(), 7, DeviceClasses::Legacy);
    QCOMPARE(legacy.topic, current.topic);
    std::map<QString, QJsonObject> old = componentsAsRead(legacy.payload);
    std::map<QString, QJsonObject> now = componentsAsRead(current.payload);
    QCOMPARE(old.at(QStringLiteral("pressure")).take(QLatin1String("device_class")).toString(), QStringLiteral("pressure"));
    now.at(QStringLiteral("pressure")).remove(QLatin1String("device_class"));
    QJsonObject& wind = old.at(QStringLiteral("wind_direction"));
    QVERIFY(!wind.contains(QLatin1String("device_class")));
    QCOMPARE(wind.take(QLatin1String("state_class")).toString(), QStringLiteral("measurement"));
    now.at(QStringLiteral("wind_direction")).remove(QLatin1String("device_class"));
    now.at(QStringLiteral("wind_direction")).remove(QLatin1String("state_class"));
    QCOMPARE(old, now);
}

void TestBridgeMessages::metricsOfOnlineAndOfflineSensors()
{
    SensorRegistry registry;
    BusSettings bus = mastBus();
    bus.addresses = {1, 7, 9};
    // Beside it a gateway's bus whose line behind it is dead, and one not yet polled.
    BusSettings roof = mastBus();
    roof.name = QStringLiteral("roof");
    roof.addresses = {3};
    BusSettings cellar = mastBus();
    cellar.name = QStringLiteral("cellar");
    cellar.addresses = {4};
    registry.track({bus, roof, cellar});
    const SensorReading reading{std::chrono::system_clock::time_point(std::chrono::milliseconds(1797266470205)),
                                valuesOf({2129, 5828, 4129, 101, 241, 2792})};
    const auto outcome = [&](std::uint8_t address, bool answered, Availability availability) {
        PollOutcome o;
        o.bus = bus.name;
        o.address = address;
        if (answered)
            o.reading = reading;
        o.reason = FailureKind::Timeout;
        o.availability = availability;
        registry.record(o);
    };
    outcome(1, true, Availability::Online);
    outcome(7, true, Availability::Online);
    for (int i = 0; i < 3; ++i)
        outcome(7, false, i < 2 ? Availability::Online : Availability::Offline);
    QVERIFY(registry.roundDone(bus.name, std::chrono::milliseconds(57), BusState::Up));
    QVERIFY(!registry.roundDone(bus.name, std::chrono::milliseconds(57), BusState::Up));
    registry.roundsSkipped(bus.name, 2);
    registry.roundsSkipped(bus.name, 1);
    QVERIFY(registry.roundDone(roof.name, std::chrono::milliseconds(200), BusState::NobodyAnswers));

    const QString text = QString::fromUtf8(metricsText(registry, false));
    const auto has = [&text](const QString& line) { return text.split(QLatin1Char('\n')).contains(line); };
    // Base units: a ratio for humidity, pascals for pressure.
    for (const char* line : {"tv4182e_temperature_celsius{bus=\"mast\",address=\"1\"} 21.29",
                             "tv4182e_relative_humidity_ratio{bus=\"mast\",address=\"1\"} 0.5828",
                             "tv4182e_illuminance_lux{bus=\"mast\",address=\"1\"} 41290",
                             "tv4182e_air_pressure_pascals{bus=\"mast\",address=\"1\"} 101000",
                             "tv4182e_wind_speed_meters_per_second{bus=\"mast\",address=\"1\"} 2.41",
                             "tv4182e_wind_direction_degrees{bus=\"mast\",address=\"1\"} 279.2",
                             "tv4182e_sensor_up{bus=\"mast\",address=\"1\"} 1",
                             "tv4182e_sensor_up{bus=\"mast\",address=\"7\"} 0",
                             "tv4182e_sensor_up{bus=\"mast\",address=\"9\"} 0",
                             "tv4182e_requests_total{bus=\"mast\",address=\"7\"} 4",
                             "tv4182e_request_failures_total{bus=\"mast\",address=\"7\",reason=\"timeout\"} 3",
                             "tv4182e_request_failures_total{bus=\"mast\",address=\"7\",reason=\"port\"} 0",
                             "tv4182e_last_success_timestamp_seconds{bus=\"mast\",address=\"1\"} 1797266470.205",
                             "tv4182e_last_success_timestamp_seconds{bus=\"mast\",address=\"7\"} 1797266470.205",
                             "tv4182e_bus_round_duration_seconds{bus=\"mast\"} 0.057",
                             "tv4182e_bus_up{bus=\"mast\"} 1",
                             "tv4182e_bus_line_open{bus=\"mast\"} 1",
                             "tv4182e_bus_rounds_skipped_total{bus=\"mast\"} 3",
                             "tv4182e_bus_up{bus=\"roof\"} 0",
                             "tv4182e_bus_line_open{bus=\"roof\"} 1",
                             "tv4182e_bus_rounds_skipped_total{bus=\"roof\"} 0",
                             "tv4182e_bus_up{bus=\"cellar\"} 0",
                             "tv4182e_bus_line_open{bus=\"cellar\"} 0",
                             "tv4182e_mqtt_connected 0"})
        QVERIFY2(has(QString::fromUtf8(line)), line);
    QVERIFY(has(QStringLiteral("tv4182e_build_info{version=\"%1\"} 1").arg(QLatin1String(kProgramVersion))));
    // An offline sensor's values are dropped, not repeated; one never heard has none.
    QVERIFY(!text.contains(QStringLiteral("tv4182e_temperature_celsius{bus=\"mast\",address=\"7\"}")));
    QVERIFY(!text.contains(QStringLiteral("tv4182e_temperature_celsius{bus=\"mast\",address=\"9\"}")));
    QVERIFY(!text.contains(QStringLiteral("tv4182e_bus_round_duration_seconds{bus=\"cellar\"}")));
    // Every family says what it is, and that the values come from polling.
    const QStringList helps = text.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^# HELP tv4182e_(temp|sensor_up)")));
    QCOMPARE(helps.size(), 2);
    for (const QString& help : helps)
        QVERIFY2(help.contains(QStringLiteral("background polling")), qPrintable(help));
    QCOMPARE(text.count(QStringLiteral("# TYPE ")), text.count(QStringLiteral("# HELP ")));

    // Without a broker, no broker's metric.
    QVERIFY(!QString::fromUtf8(metricsText(registry, std::nullopt)).contains(QStringLiteral("tv4182e_mqtt_connected")));
}

QTEST_GUILESS_MAIN(TestBridgeMessages)
#include "tst_bridge_messages.moc"
