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

QString MqttTopics::sensorFailureDiscovery(const QString& bus, std::uint8_t address) const
{
    return QStringLiteral("%1/sensor/%2/last_failure/config").arg(m_discoveryPrefix, sensorDeviceId(bus, address));
}

QString MqttTopics::busDiscovery(const QString& bus) const
{
    return QStringLiteral("%1/binary_sensor/%2/%3_bus/config").arg(m_discoveryPrefix, bridgeDeviceId(), bus);
}

QString MqttTopics::sensorDiscovery(const QString& bus, std::uint8_t address, Quantity quantity) const
{
    return QStringLiteral("%1/sensor/%2/%3/config").arg(m_discoveryPrefix, sensorDeviceId(bus, address), quantityName(quantity));
}

QString MqttTopics::bridgeDiscovery() const
{
    return QStringLiteral("%1/binary_sensor/%2/connectivity/config").arg(m_discoveryPrefix, bridgeDeviceId());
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

QString MqttTopics::busEntityId(const QString& bus) const
{
    return QStringLiteral("%1_%2_bus").arg(bridgeDeviceId(), bus);
}
