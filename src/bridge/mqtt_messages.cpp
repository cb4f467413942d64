#include "bridge/mqtt_messages.h"

#include "protocol/time_text.h"
#include "tv4182e_version.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

struct QuantityLooks {
    const char* name;         // the entity's name in Home Assistant
    const char* deviceClass;  // none where the Home Assistant addressed has no class for it
    const char* stateClass;
};

QuantityLooks looksOf(Quantity quantity, DeviceClasses classes)
{
    const bool legacy = classes == DeviceClasses::Legacy;
    switch (quantity) {
    case Quantity::Temperature: return {"Temperature", "temperature", "measurement"};
    case Quantity::Humidity: return {"Humidity", "humidity", "measurement"};
    case Quantity::Illuminance: return {"Illuminance", "illuminance", "measurement"};
    // A barometer graphs with the site's other barometers.
    case Quantity::Pressure: return {"Air pressure", legacy ? "pressure" : "atmospheric_pressure", "measurement"};
    case Quantity::WindSpeed: return {"Wind speed", "wind_speed", "measurement"};
    // An angle's statistics are averaged as an angle (359° and 1° give 0°,
    // not 180°); older Home Assistant refuses a config that names either
    // class, and keeps it a plain measurement.
    case Quantity::WindDirection:
        return legacy ? QuantityLooks{"Wind direction", nullptr, "measurement"}
                      : QuantityLooks{"Wind direction", "wind_direction", "measurement_angle"};
    }
    return {"", nullptr, "measurement"};
}

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject origin()
{
    return {{"name", "tv4182e-bridge"}, {"sw_version", kProgramVersion}, {"support_url", kProgramHomepage}};
}


}  // namespace

QByteArray statePayload(const QString& bus, std::uint8_t address, const SensorReading& reading)
{
    QByteArray json = "{\"time\":\"" + utcTimeText(reading.time).toLatin1() + "\",\"bus\":\"" + bus.toUtf8() + "\",\"address\":" + QByteArray::number(address);
    // The one rule for a number: 21.30 stays 21.30.
    for (const Quantity quantity : kQuantities)
        json += ",\"" + quantityName(quantity).toLatin1() + "\":" + reading.values[std::size_t(quantity)].text().toLatin1();
    return json + '}';
}

int expireAfterSeconds(const BusSettings& bus)
{
    const auto longestRound = bus.timeout * (1 + bus.retries) * std::ssize(bus.addresses);
    const auto round = std::max<std::chrono::milliseconds>(bus.period, longestRound);
    return std::max(1, int(std::ceil(3.0 * double(round.count()) / 1000.0)));
}

MqttMessage sensorDiscovery(const MqttTopics& topics, const BusSettings& bus, std::uint8_t address, DeviceClasses classes)
{
    QJsonObject components;
    for (const Quantity quantity : kQuantities) {
        const QuantityLooks looks = looksOf(quantity, classes);
        QJsonObject component{
            {"platform", "sensor"},
            {"name", looks.name},
            {"unique_id", topics.entityId(bus.name, address, quantity)},
            {"value_template", QStringLiteral("{{ value_json.%1 }}").arg(quantityName(quantity))},
            {"unit_of_measurement", quantityUnit(quantity)},
            {"state_class", looks.stateClass},
            {"suggested_display_precision", quantityDecimals(quantity)},
            {"expire_after", expireAfterSeconds(bus)},
        };
        if (looks.deviceClass)
            component.insert(QStringLiteral("device_class"), QLatin1String(looks.deviceClass));
        components.insert(quantityName(quantity), component);
    }
    // Why its readings fail; shown while the sensor is offline too, when it
    // matters most: only the bridge's availability rules it.
    QJsonArray reasons;
    for (const FailureKind kind : kFailureKinds)
        reasons.append(QLatin1String(failureKindName(kind)));
    components.insert(QStringLiteral("last_failure"),
                      QJsonObject{
                          {"platform", "sensor"},
                          {"name", "Last failure"},
                          {"unique_id", topics.failureEntityId(bus.name, address)},
                          {"state_topic", topics.sensorLastFailure(bus.name, address)},
                          {"device_class", "enum"},
                          {"options", reasons},
                          {"entity_category", "diagnostic"},
                          {"availability", QJsonArray{QJsonObject{{"topic", topics.bridgeAvailability()}}}},
                      });
    // What every component shares: the device, the state topic, and both
    // availabilities (the bridge's and the sensor's, both must be online).
    const QJsonObject config{
        {"device",
         QJsonObject{
             {"identifiers", QJsonArray{topics.sensorDeviceId(bus.name, address)}},
             {"name", QStringLiteral("TV4182E %1 %2").arg(bus.name).arg(address)},
             {"model", "TV4182E"},
             {"via_device", topics.bridgeDeviceId()},
         }},
        {"origin", origin()},
        {"state_topic", topics.sensorState(bus.name, address)},
        {"availability", QJsonArray{QJsonObject{{"topic", topics.bridgeAvailability()}},
                                    QJsonObject{{"topic", topics.sensorAvailability(bus.name, address)}}}},
        {"availability_mode", "all"},
        {"components", components},
    };
    return {topics.sensorDiscovery(bus.name, address), compact(config), true};
}

MqttMessage bridgeDiscovery(const MqttTopics& topics, const std::vector<QString>& buses,
                            const std::vector<QString>& busesRemoved)
{
    QJsonObject components{
        {"connectivity",
         QJsonObject{
             {"platform", "binary_sensor"},
             {"name", "Connection"},
             {"unique_id", topics.bridgeDeviceId() + QStringLiteral("_connectivity")},
             {"state_topic", topics.bridgeAvailability()},
             {"payload_on", kOnline},
             {"payload_off", kOffline},
             {"device_class", "connectivity"},
             {"entity_category", "diagnostic"},
         }},
    };
    for (const QString& bus : buses) {
        components.insert(
            bus + QStringLiteral("_bus"),
            QJsonObject{
                {"platform", "binary_sensor"},
                {"name", QStringLiteral("Bus %1").arg(bus)},
                {"unique_id", topics.busEntityId(bus)},
                {"state_topic", topics.busHealth(bus)},
                {"value_template", QStringLiteral("{{ 'ON' if value_json.state == '%1' else 'OFF' }}")
                                       .arg(QLatin1String(busStateName(BusState::Up)))},
                {"json_attributes_topic", topics.busHealth(bus)},
                {"device_class", "connectivity"},
                {"entity_category", "diagnostic"},
                {"availability", QJsonArray{QJsonObject{{"topic", topics.bridgeAvailability()}}}},
            });
    }
    // A component named with its platform alone is one Home Assistant removes.
    for (const QString& bus : busesRemoved)
        components.insert(bus + QStringLiteral("_bus"), QJsonObject{{"platform", "binary_sensor"}});
    const QJsonObject config{
        {"device",
         QJsonObject{{"identifiers", QJsonArray{topics.bridgeDeviceId()}},
                     {"name", QStringLiteral("TV4182E bridge %1").arg(topics.bridgeId())},
                     {"model", "tv4182e-bridge"},
                     {"sw_version", kProgramVersion}}},
        {"origin", origin()},
        {"components", components},
    };
    return {topics.bridgeDiscovery(), compact(config), true};
}

QByteArray migrationPayload()
{
    return compact(QJsonObject{{"migrate_discovery", true}});
}

MqttMessage busHealthMessage(const MqttTopics& topics, const QString& bus, BusState state)
{
    const QJsonObject health{{"state", QLatin1String(busStateName(state))}, {"line_open", state != BusState::LineDown}};
    return {topics.busHealth(bus), compact(health), true};
}

MqttMessage lastFailureMessage(const MqttTopics& topics, const QString& bus, std::uint8_t address, FailureKind kind)
{
    return {topics.sensorLastFailure(bus, address), failureKindName(kind), true};
}

