#include "bridge/entity_config_migration.h"

#include "bridge/mqtt_connection.h"
#include "bridge/mqtt_messages.h"

#include <QRandomGenerator>

EntityConfigMigration::EntityConfigMigration(MqttConnection& connection, QStringList filters, QString marker)
    : m_connection(connection)
    , m_filters(std::move(filters))
    , m_marker(std::move(marker))
{
}

void EntityConfigMigration::start()
{
    m_found.clear();
    m_pending = true;
    // A marker of an earlier connection, late, is not this one's.
    m_token = QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    for (const QString& filter : m_filters)
        m_connection.subscribe(filter);
    m_connection.subscribe(m_marker);
    m_connection.publish({m_marker, m_token, false}, 1);
}

bool EntityConfigMigration::take(const QString& topic, const QByteArray& payload, bool retained,
                                 const std::function<void()>& announce)
{
    if (!m_pending)
        return false;
    if (topic != m_marker) {
        // Only the old configs are subscribed to beside the marker; an empty
        // one is no config.
        if (!retained || payload.isEmpty() || !m_filters.contains(topic.section(QLatin1Char('/'), 0, -3) + QStringLiteral("/+/config")))
            return false;
        if (!m_found.contains(topic))
            m_found.append(topic);
        return true;
    }
    if (payload != m_token)
        return true;
    m_pending = false;
    for (const QString& filter : m_filters)
        m_connection.unsubscribe(filter);
    m_connection.unsubscribe(m_marker);
    for (const QString& old : m_found)
        m_connection.publish({old, migrationPayload(), true}, 1);
    announce();
    for (const QString& old : m_found)
        m_connection.publish({old, {}, true}, 1);
    return true;
}
