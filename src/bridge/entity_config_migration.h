#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class MqttConnection;

// Moves the retained configs of one entity each, which bridges before
// device discovery published, to device discovery as Home Assistant asks,
// so that every entity keeps its id and its history: each old config is
// first replaced with the migration payload, then the device's config names
// the same unique ids, then the old topic is cleared. A broker that holds
// no old config sees none of this.
//
// What the broker retains is learnt by subscribing where the old configs
// were, then to a marker topic of the bridge's own: the broker hands over
// every retained message of a subscription before it passes on a message
// the same client published after subscribing, so the marker's return
// says the inventory is complete.
class EntityConfigMigration {
public:
    // `filters`: where the old configs of the configured sensors and of the
    // bridge were; `marker`: a topic only this bridge publishes to.
    EntityConfigMigration(MqttConnection& connection, QStringList filters, QString marker);

    // Subscribes and sends the marker; call once connected.
    void start();
    // Takes a message if it is the inventory's: an old config or the marker.
    // When the marker is back, sends the migration payloads, calls
    // `announce` (the device configs) and clears the old topics.
    bool take(const QString& topic, const QByteArray& payload, bool retained, const std::function<void()>& announce);
    bool pending() const { return m_pending; }
    // How many old configs the last inventory found.
    int migrated() const { return int(m_found.size()); }

private:
    MqttConnection& m_connection;
    QStringList m_filters;
    QString m_marker;
    QByteArray m_token;
    bool m_pending = false;
    QStringList m_found;
};
