#pragma once

#include "bridge/bridge_config.h"
#include "bridge/sensor_model.h"

#include <QString>

#include <cstdint>

// Where the bridge publishes, under the file's prefixes and the bridge's id:
//   PREFIX/BRIDGE/availability                      online / offline (the last will)
//   PREFIX/BRIDGE/BUS/ADDRESS/state                 one JSON object a reading
//   PREFIX/BRIDGE/BUS/ADDRESS/availability          online / offline, retained
//   PREFIX/BRIDGE/BUS/ADDRESS/last_failure          why its last reading failed, retained
//   PREFIX/BRIDGE/BUS/health                        whether the bus works, retained JSON
//   PREFIX/BRIDGE/inventory                         the bridge's own marker, never retained
//   DISCOVERY/device/tv4182e_BRIDGE_BUS_ADDRESS/config   a sensor's device and its entities
//   DISCOVERY/device/tv4182e_BRIDGE/config               the bridge's device and its entities
// and where Home Assistant says it started: DISCOVERY/status. Before device
// discovery, each entity had a config of its own, as
//   DISCOVERY/sensor/tv4182e_BRIDGE_BUS_ADDRESS/QUANTITY/config
//   DISCOVERY/binary_sensor/tv4182e_BRIDGE/connectivity/config
class MqttTopics {
public:
    explicit MqttTopics(const MqttSettings& settings);

    QString bridgeAvailability() const;
    QString sensorState(const QString& bus, std::uint8_t address) const;
    QString sensorAvailability(const QString& bus, std::uint8_t address) const;
    QString sensorLastFailure(const QString& bus, std::uint8_t address) const;
    QString busHealth(const QString& bus) const;
    QString inventoryMarker() const;
    QString sensorDiscovery(const QString& bus, std::uint8_t address) const;
    QString bridgeDiscovery() const;
    QString homeAssistantStatus() const;
    // Where the configs of one entity each were, as subscription filters.
    QString entityDiscoveryOfSensor(const QString& bus, std::uint8_t address) const;
    QString entityDiscoveryOfBridge() const;

    // Home Assistant's ids: of the bridge's device, of a sensor's device,
    // and of one quantity's entity.
    QString bridgeId() const { return m_bridgeId; }
    QString bridgeDeviceId() const;
    QString sensorDeviceId(const QString& bus, std::uint8_t address) const;
    QString entityId(const QString& bus, std::uint8_t address, Quantity quantity) const;
    QString failureEntityId(const QString& bus, std::uint8_t address) const;
    QString busEntityId(const QString& bus) const;

private:
    QString sensorTopic(const QString& bus, std::uint8_t address) const;

    QString m_prefix;
    QString m_discoveryPrefix;
    QString m_bridgeId;
};

inline constexpr char kOnline[] = "online";
inline constexpr char kOffline[] = "offline";
