#pragma once

#include "bridge/bridge_config.h"
#include "bridge/bus_thread.h"
#include "bridge/mqtt_topics.h"
#include "bridge/retained_topics.h"
#include "bridge/sensor_registry.h"

#include <QObject>
#include <QTimer>

#include <map>
#include <memory>
#include <set>
#include <vector>

class EntityConfigMigration;
class MetricsServer;
class MqttConnection;

// The service: a poller for each bus, whose readings come here, to the
// event loop's thread, and go out as MQTT messages and metrics. Stops in
// order (the bridge's availability "offline", a clean goodbye to the
// broker) and reloads its file, keeping the configuration in use when the
// new one is bad.
class BridgeService : public QObject {
    Q_OBJECT

public:
    BridgeService(QString configPath, BridgeConfig config, QObject* parent = nullptr);
    ~BridgeService() override;

    // Listens for scrapes, starts the pollers and the broker's connection.
    // False (and said) when the endpoint cannot listen.
    bool start();
    // stopped() once the broker has the bridge's "offline", or could not get it.
    void stop(int signalNumber);
    void reload();

signals:
    void stopped();

private:
    void startPollers();
    void stopPollers();
    void startMqtt();
    bool listenForScrapes(const MetricsSettings& settings);
    void takeOutcome(const PollOutcome& outcome);
    void takeNotice(const BusNotice& notice);
    void busRoundDone(const BusNotice& notice);
    void mqttConnected();
    // Discovery configs and availabilities: what Home Assistant needs to
    // hear again after it or the broker restarted. Then what this bridge
    // left retained before and publishes no more is cleared.
    void announce();
    void announceAfterBirth();
    void clearStale(const std::set<QString>& published);
    void sayRetainedProblem();
    QByteArray metrics() const;

    QString m_configPath;
    BridgeConfig m_config;
    SensorRegistry m_registry;
    std::vector<std::unique_ptr<BusThread>> m_pollers;
    int m_generation = 0;
    std::unique_ptr<MqttTopics> m_topics;
    MqttConnection* m_mqtt = nullptr;
    MetricsServer* m_metrics = nullptr;
    QString m_lastMqttFailure;
    QTimer m_birthAnswer;
    std::unique_ptr<EntityConfigMigration> m_migration;
    // Buses taken out of the file while this bridge ran: Home Assistant is
    // told to remove their entities.
    std::vector<QString> m_busesRemoved;
    RetainedTopics m_retained;
    std::map<int, QString> m_clearing;  // by message id, until the broker has them
    QString m_retainedProblemSaid;
    bool m_stopping = false;
};
