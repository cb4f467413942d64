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

// Home Assistant's discovery configs of one sensor (one a quantity; and a
// diagnostic one for why its readings fail), of the bridge's own device
// (its connectivity, which the sensors' devices name as the device they
// come through) and of each bus (a diagnostic connectivity of the bridge's
// device). Retained.
std::vector<MqttMessage> sensorDiscovery(const MqttTopics& topics, const BusSettings& bus, std::uint8_t address,
                                         DeviceClasses classes = DeviceClasses::Current);
MqttMessage sensorFailureDiscovery(const MqttTopics& topics, const QString& bus, std::uint8_t address);
MqttMessage bridgeDiscovery(const MqttTopics& topics);
MqttMessage busDiscovery(const MqttTopics& topics, const QString& bus);

// Whether a bus works: {"state":"up","line_open":true}; "line_down",
// "nobody_answers" when not. Retained.
MqttMessage busHealthMessage(const MqttTopics& topics, const QString& bus, BusState state);
// Why the sensor's last failed reading failed: "timeout". Retained.
MqttMessage lastFailureMessage(const MqttTopics& topics, const QString& bus, std::uint8_t address, FailureKind kind);

// Empty retained messages on a sensor's or a bus's configs and states: Home
// Assistant forgets them, the broker its retained messages.
std::vector<MqttMessage> sensorRemoval(const MqttTopics& topics, const QString& bus, std::uint8_t address);
std::vector<MqttMessage> busRemoval(const MqttTopics& topics, const QString& bus);

// After how many seconds without a reading Home Assistant shows a value as
// unavailable: three rounds, a round being the period or, when longer, the
// longest a round of the bus can take (every sensor on every try).
int expireAfterSeconds(const BusSettings& bus);
