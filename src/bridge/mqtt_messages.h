#pragma once

#include "bridge/bridge_config.h"
#include "bridge/mqtt_topics.h"
#include "bridge/sensor_model.h"

#include <QByteArray>
#include <QString>

#include <vector>

struct MqttMessage {
    QString topic;
    QByteArray payload;
    bool retain = false;
};

// One reading as its state message: a JSON object with the time (UTC, ms),
// the bus, the address and the six values, each written as the command-line
// tool's formats write it (ExactDecimal::text), with all the decimals the
// window shows: {"time":"…","bus":"mast","address":1,"temperature":21.30,…}.
QByteArray statePayload(const QString& bus, std::uint8_t address, const SensorReading& reading);

// The device and state classes of Home Assistant as it is today, or those
// before wind direction and atmospheric pressure had theirs.
enum class DeviceClasses { Current, Legacy };

// Home Assistant's device discovery: one retained config a device, its
// entities as components. A sensor's: its six quantities and a diagnostic
// "Last failure"; the bridge's: its connection and a diagnostic
// connectivity per bus (those of `busesRemoved` as Home Assistant removes
// a component: named with their platform alone). The sensors' devices name
// the bridge's as the one they come through.
MqttMessage sensorDiscovery(const MqttTopics& topics, const BusSettings& bus, std::uint8_t address,
                            DeviceClasses classes = DeviceClasses::Current);
MqttMessage bridgeDiscovery(const MqttTopics& topics, const std::vector<QString>& buses,
                            const std::vector<QString>& busesRemoved = {});
// What an entity's config from before device discovery is replaced with
// first, as Home Assistant's migration asks: the entity keeps its history
// when the device's config then names its unique id.
QByteArray migrationPayload();

// Whether a bus works: {"line_open":true,"state":"up"}; "line_down",
// "nobody_answers" when not. Retained.
MqttMessage busHealthMessage(const MqttTopics& topics, const QString& bus, BusState state);
// Why the sensor's last failed reading failed: "timeout". Retained.
MqttMessage lastFailureMessage(const MqttTopics& topics, const QString& bus, std::uint8_t address, FailureKind kind);


// After how many seconds without a reading Home Assistant shows a value as
// unavailable: three rounds, a round being the period or, when longer, the
// longest a round of the bus can take (every sensor on every try).
int expireAfterSeconds(const BusSettings& bus);
