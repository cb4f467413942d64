#include "bridge/mqtt_topics.h"

MqttTopics::MqttTopics(const MqttSettings& settings)
    : m_prefix(settings.topicPrefix)
    , m_discoveryPrefix(settings.discoveryPrefix)
    , m_bridgeId(settings.bridgeId)
{
}

QString MqttTopics::bridgeAvailability() const
{
    return QStringLiteral("%1/%2/availability").arg(m_prefix, m_bridgeId);
}

QString MqttTopics::sensorTopic(const QString& bus, std::uint8_t address) const
{
    return QStringLiteral("%1/%2/%3/%4").arg(m_prefix, m_bridgeId, bus).arg(address);
}

QString MqttTopics::sensorState(const QString& bus, std::uint8_t address) const
{
    return sensorTopic(bus, address) + QStringLiteral("/state");
}

QString MqttTopics::sensorAvailability(const QString& bus, std::uint8_t address) const
{
    return sensorTopic(bus, address) + QStringLiteral("/availability");
}

QString MqttTopics::sensorLastFailure(const QString& bus, std::uint8_t address) const
{
    return sensorTopic(bus, address) + QStringLiteral("/last_failure");
}

QString MqttTopics::busHealth(const QString& bus) const
{
    return QStringLiteral("%1/%2/%3/health").arg(m_prefix, m_bridgeId, bus);
}

QString MqttTopics::inventoryMarker() const
{
    return QStringLiteral("%1/%2/inventory").arg(m_prefix, m_bridgeId);
}

QString MqttTopics::sensorDiscovery(const QString& bus, std::uint8_t address) const
{
    return QStringLiteral("%1/device/%2/config").arg(m_discoveryPrefix, sensorDeviceId(bus, address));
}

QString MqttTopics::entityDiscoveryOfSensor(const QString& bus, std::uint8_t address) const
{
    return QStringLiteral("%1/sensor/%2/+/config").arg(m_discoveryPrefix, sensorDeviceId(bus, address));
}

QString MqttTopics::entityDiscoveryOfBridge() const
{
    return QStringLiteral("%1/binary_sensor/%2/+/config").arg(m_discoveryPrefix, bridgeDeviceId());
}

QString MqttTopics::bridgeDiscovery() const
{
    return QStringLiteral("%1/device/%2/config").arg(m_discoveryPrefix, bridgeDeviceId());
}

QString MqttTopics::homeAssistantStatus() const
{
    return m_discoveryPrefix + QStringLiteral("/status");
}

QString MqttTopics::bridgeDeviceId() const
{
    return QStringLiteral("tv4182e_%1").arg(m_bridgeId);
}

QString MqttTopics::sensorDeviceId(const QString& bus, std::uint8_t address) const
{
    return QStringLiteral("tv4182e_%1_%2_%3").arg(m_bridgeId, bus).arg(address);
}

QString MqttTopics::entityId(const QString& bus, std::uint8_t address, Quantity quantity) const
{
    return sensorDeviceId(bus, address) + QLatin1Char('_') + quantityName(quantity);
}

QString MqttTopics::failureEntityId(const QString& bus, std::uint8_t address) const
{
    return sensorDeviceId(bus, address) + QStringLiteral("_last_failure");
}

QString MqttTopics::busEntityId(const QString& bus) const
{
    return QStringLiteral("%1_%2_bus").arg(bridgeDeviceId(), bus);
}
