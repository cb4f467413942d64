#include "bridge/bridge_service.h"

#include "bridge/bridge_log.h"
#include "bridge/descriptor_limit.h"
#include "bridge/entity_config_migration.h"
#include "bridge/metrics_server.h"
#include "bridge/metrics_text.h"
#include "bridge/mqtt_connection.h"
#include "bridge/mqtt_messages.h"

#include <QRandomGenerator>

#include <algorithm>
#include <csignal>

namespace {

using namespace std::chrono_literals;

// How long a stop waits for the broker to take the bridge's "offline".
constexpr auto kGoodbyeLimit = 1500ms;
// The longest wait before discovery answers Home Assistant's birth message.
constexpr std::chrono::milliseconds kBirthAnswerLimit = 5s;

QString sensorCount(std::size_t count)
{
    return count == 1 ? QStringLiteral("1 sensor") : QStringLiteral("%1 sensors").arg(count);
}

// systemd's StateDirectory= (the first, if several); none when run by hand.
QString stateFolder()
{
    return qEnvironmentVariable("STATE_DIRECTORY").section(QLatin1Char(':'), 0, 0);
}

std::size_t sensorsIn(const BridgeConfig& config)
{
    std::size_t count = 0;
    for (const BusSettings& bus : config.buses)
        count += bus.addresses.size();
    return count;
}

}  // namespace

BridgeService::BridgeService(QString configPath, BridgeConfig config, QObject* parent)
    : QObject(parent)
    , m_configPath(std::move(configPath))
    , m_config(std::move(config))
    , m_retained(stateFolder())
{
    m_birthAnswer.setSingleShot(true);
    // The wait said in the log is the wait kept: a coarse timer may fire 5 % early.
    m_birthAnswer.setTimerType(Qt::PreciseTimer);
    connect(&m_birthAnswer, &QTimer::timeout, this, &BridgeService::announce);
    sayRetainedProblem();
}

void BridgeService::sayRetainedProblem()
{
    if (m_retained.problem() == m_retainedProblemSaid)
        return;
    m_retainedProblemSaid = m_retained.problem();
    if (!m_retainedProblemSaid.isEmpty())
        logEvent(QStringLiteral("cannot keep the list of retained topics in %1: %2; what this bridge no longer "
                                "publishes is cleared only while it runs")
                     .arg(m_retained.path(), m_retainedProblemSaid));
}

BridgeService::~BridgeService()
{
    stopPollers();
}

bool BridgeService::start()
{
    if (m_config.metrics && !listenForScrapes(*m_config.metrics))
        return false;
    m_registry.track(m_config.buses);
    startPollers();
    startMqtt();
    logEvent(QStringLiteral("started: %1 on %2 %3%4%5")
                 .arg(sensorCount(sensorsIn(m_config)))
                 .arg(m_config.buses.size())
                 .arg(m_config.buses.size() == 1 ? QStringLiteral("bus") : QStringLiteral("buses"))
                 .arg(m_config.mqtt ? QStringLiteral(", MQTT to ") + m_config.mqtt->url : QString())
                 .arg(m_config.metrics ? QStringLiteral(", metrics at http://%1/metrics").arg(m_config.metrics->listen)
                                       : QString()));
    return true;
}

bool BridgeService::listenForScrapes(const MetricsSettings& settings)
{
    auto* server = new MetricsServer([this] { return metrics(); }, this);
    QString error;
    if (!server->listen(settings.address, settings.port, error)) {
        logEvent(QStringLiteral("cannot listen for scrapes at %1: %2").arg(settings.listen, error));
        delete server;
        return false;
    }
    delete m_metrics;
    m_metrics = server;
    return true;
}

void BridgeService::startPollers()
{
    ++m_generation;
    for (const BusSettings& bus : m_config.buses) {
        BusThread::Listener listener{
            [this](PollOutcome outcome) {
                QMetaObject::invokeMethod(this, [this, outcome] { takeOutcome(outcome); }, Qt::QueuedConnection);
            },
            [this](BusNotice notice) {
                QMetaObject::invokeMethod(this, [this, notice] { takeNotice(notice); }, Qt::QueuedConnection);
            },
        };
        auto poller = std::make_unique<BusThread>(bus, m_generation, m_registry.availabilities(bus.name), listener);
        poller->start();
        m_pollers.push_back(std::move(poller));
    }
}

void BridgeService::stopPollers()
{
    // Every poller is woken first, then each is waited for: they end together.
    for (const auto& poller : m_pollers)
        poller->wake();
    for (const auto& poller : m_pollers)
        poller->stop();
    m_pollers.clear();
}

void BridgeService::startMqtt()
{
    if (!m_config.mqtt)
        return;
    m_topics = std::make_unique<MqttTopics>(*m_config.mqtt);
    m_mqtt = new MqttConnection(*m_config.mqtt, m_topics->bridgeAvailability(), this);
    const QString url = m_config.mqtt->url;
    connect(m_mqtt, &MqttConnection::connected, this, &BridgeService::mqttConnected);
    connect(m_mqtt, &MqttConnection::connectionLost, this, [connection = m_mqtt, url](const QString& reason) {
        // A takeover is said once, not at every connection taken.
        if (!connection->isTakenOver())
            logEvent(QStringLiteral("MQTT: the connection to %1 was lost: %2; connecting again").arg(url, reason));
    });
    connect(m_mqtt, &MqttConnection::takenOver, this, [this, url](int times) {
        logEvent(QStringLiteral("MQTT: %1 closed the connection soon after taking it, %2 times in a row: another "
                                "client uses this bridge's client id \"tv4182e-bridge-%3\" (is another bridge "
                                "running with bridge_id = \"%3\"?); connecting again, less often, until a "
                                "connection lasts")
                     .arg(url)
                     .arg(times)
                     .arg(m_config.mqtt->bridgeId));
    });
    connect(m_mqtt, &MqttConnection::takeoverEnded, this, [url] {
        logEvent(QStringLiteral("MQTT: the connection to %1 has lasted: the client id is this bridge's again").arg(url));
    });
    connect(m_mqtt, &MqttConnection::connectFailed, this, [this, url](const QString& reason) {
        // Said when the reason changes, not at every try.
        if (reason != m_lastMqttFailure)
            logEvent(QStringLiteral("MQTT: cannot connect to %1: %2; trying again, less often, until it connects")
                         .arg(url, reason));
        m_lastMqttFailure = reason;
    });
    connect(m_mqtt, &MqttConnection::topicRefused, this, [](const QString& topic, const QString& reason) {
        logEvent(QStringLiteral("MQTT: nothing goes to %1: libmosquitto refuses it: %2").arg(quoted(topic), reason));
    });
    connect(m_mqtt, &MqttConnection::delivered, this, [this, connection = m_mqtt](int messageId) {
        const auto clearing = m_clearing.find(messageId);
        if (connection != m_mqtt)
            return;
        if (clearing == m_clearing.end())
            return;
        m_retained.cleared(clearing->second);
        m_clearing.erase(clearing);
        sayRetainedProblem();
    });
    QStringList oldConfigs{m_topics->entityDiscoveryOfBridge()};
    for (const BusSettings& bus : m_config.buses) {
        for (const std::uint8_t address : bus.addresses)
            oldConfigs.append(m_topics->entityDiscoveryOfSensor(bus.name, address));
    }
    m_migration = std::make_unique<EntityConfigMigration>(*m_mqtt, oldConfigs, m_topics->inventoryMarker());
    connect(m_mqtt, &MqttConnection::messageReceived, this,
            [this](const QString& topic, const QByteArray& payload, bool retained) {
                if (m_migration->take(topic, payload, retained, [this] { announce(); })) {
                    if (!m_migration->pending() && m_migration->migrated() > 0)
                        logEvent(QStringLiteral("Home Assistant: %1 configs of one entity each moved to device discovery")
                                     .arg(m_migration->migrated()));
                    return;
                }
                if (topic == m_topics->homeAssistantStatus() && payload == kOnline)
                    announceAfterBirth();
            });
    m_mqtt->start();
}

void BridgeService::mqttConnected()
{
    m_lastMqttFailure.clear();
    // Message ids start again with each connection.
    m_clearing.clear();
    if (!m_mqtt->isTakenOver())
        logEvent(QStringLiteral("MQTT: connected to %1").arg(m_config.mqtt->url));
    m_mqtt->publish({m_topics->bridgeAvailability(), kOnline, true}, 1);
    m_mqtt->subscribe(m_topics->homeAssistantStatus());
    // A broker without persistence forgot every retained message: discovery
    // goes out again, once the configs from before device discovery that
    // the broker may still hold are known, and moved.
    m_migration->start();
}

void BridgeService::announce()
{
    if (!m_mqtt || !m_mqtt->isConnected() || !m_migration || m_migration->pending())
        return;
    // Every retained topic of the configuration in use: those published
    // here, and those published as they become known (availabilities, last
    // failures, the buses' health).
    std::set<QString> retained{m_topics->bridgeAvailability()};
    const auto publish = [&](const MqttMessage& message) {
        m_mqtt->publish(message, 1);
        retained.insert(message.topic);
    };
    std::vector<QString> buses;
    for (const BusSettings& bus : m_config.buses) {
        buses.push_back(bus.name);
        retained.insert(m_topics->busHealth(bus.name));
    }
    publish(bridgeDiscovery(*m_topics, buses, m_busesRemoved));
    for (const auto& [bus, record] : m_registry.buses()) {
        if (record.state)
            publish(busHealthMessage(*m_topics, bus, *record.state));
    }
    const DeviceClasses deviceClasses =
        m_config.mqtt->legacyDeviceClasses ? DeviceClasses::Legacy : DeviceClasses::Current;
    for (const BusSettings& bus : m_config.buses) {
        for (const std::uint8_t address : bus.addresses) {
            publish(sensorDiscovery(*m_topics, bus, address, deviceClasses));
            retained.insert(m_topics->sensorAvailability(bus.name, address));
            retained.insert(m_topics->sensorLastFailure(bus.name, address));
        }
    }
    for (const auto& [key, sensor] : m_registry.sensors()) {
        if (sensor.availability != Availability::Unknown)
            publish({m_topics->sensorAvailability(key.first, key.second),
                     sensor.availability == Availability::Online ? kOnline : kOffline, true});
        if (sensor.lastFailure)
            publish(lastFailureMessage(*m_topics, key.first, key.second, *sensor.lastFailure));
    }
    clearStale(retained);
}

void BridgeService::clearStale(const std::set<QString>& published)
{
    const std::set<QString> stale = m_retained.publishedNow(published);
    for (const QString& topic : stale) {
        const int messageId = m_mqtt->publish({topic, {}, true}, 1);
        if (messageId >= 0)
            m_clearing[messageId] = topic;
    }
    if (!stale.empty())
        logEvent(QStringLiteral("MQTT: cleared %1 retained %2 this bridge no longer publishes (sensors taken out "
                                "of the file, or a former bridge_id)")
                     .arg(stale.size())
                     .arg(stale.size() == 1 ? QStringLiteral("message") : QStringLiteral("messages")));
    sayRetainedProblem();
}

void BridgeService::announceAfterBirth()
{
    // Home Assistant asks to be answered after a random moment, so that its
    // restart does not meet every device of a site at once. A second birth
    // within that moment is answered by the same discovery.
    if (m_birthAnswer.isActive())
        return;
    const int delay = QRandomGenerator::global()->bounded(int(kBirthAnswerLimit.count()) + 1);
    m_birthAnswer.start(delay);
    logEvent(QStringLiteral("Home Assistant started: discovery sent again in %1 s").arg(ExactDecimal{delay, 3}.text()));
}

void BridgeService::takeOutcome(const PollOutcome& outcome)
{
    if (m_stopping || outcome.generation != m_generation)
        return;
    const bool failureChanged = m_registry.record(outcome);
    if (m_mqtt && m_mqtt->isConnected()) {
        if (failureChanged)
            m_mqtt->publish(lastFailureMessage(*m_topics, outcome.bus, outcome.address, outcome.reason), 1);
        if (outcome.reading)
            m_mqtt->publish({m_topics->sensorState(outcome.bus, outcome.address),
                             statePayload(outcome.bus, outcome.address, *outcome.reading), false},
                            0);
        if (outcome.availabilityChanged)
            m_mqtt->publish({m_topics->sensorAvailability(outcome.bus, outcome.address),
                             outcome.availability == Availability::Online ? kOnline : kOffline, true},
                            1);
    }
    if (!outcome.availabilityChanged)
        return;
    const QString sensor = QStringLiteral("bus %1: sensor %2").arg(outcome.bus).arg(outcome.address);
    if (outcome.availability == Availability::Online)
        logEvent(sensor + QStringLiteral(" online"));
    else
        logEvent(sensor + QStringLiteral(" offline after %1 readings in a row without an answer: %2")
                              .arg(SensorHealth::kMissesToOffline)
                              .arg(outcome.failure));
}

void BridgeService::takeNotice(const BusNotice& notice)
{
    if (m_stopping || notice.generation != m_generation)
        return;
    if (notice.kind == BusNotice::Kind::RoundDone)
        busRoundDone(notice);
    else if (notice.kind == BusNotice::Kind::RoundsSkipped)
        m_registry.roundsSkipped(notice.bus, notice.skipped);
    if (!notice.text.isEmpty())
        logEvent(QStringLiteral("bus %1: %2").arg(notice.bus, notice.text));
}

void BridgeService::busRoundDone(const BusNotice& notice)
{
    const auto before = m_registry.buses().find(notice.bus);
    const bool nobodyAnswered = before != m_registry.buses().end()
                                && before->second.state.value_or(BusState::LineDown) == BusState::NobodyAnswers;
    if (!m_registry.roundDone(notice.bus, notice.roundTime, notice.state))
        return;
    if (m_mqtt && m_mqtt->isConnected())
        m_mqtt->publish(busHealthMessage(*m_topics, notice.bus, notice.state), 1);
    // A line down is said by the line's own notices; a line open with
    // nobody behind it only here.
    if (notice.state == BusState::NobodyAnswers)
        logEvent(QStringLiteral("bus %1: down: the line is open, but no sensor answers").arg(notice.bus));
    else if (notice.state == BusState::Up && nobodyAnswered)
        logEvent(QStringLiteral("bus %1: up: a sensor answers again").arg(notice.bus));
}

QByteArray BridgeService::metrics() const
{
    return metricsText(m_registry, m_mqtt ? std::optional<bool>(m_mqtt->isConnected()) : std::nullopt);
}

void BridgeService::stop(int signalNumber)
{
    if (m_stopping)
        return;
    m_stopping = true;
    logEvent(QStringLiteral("%1: stopping").arg(signalNumber == SIGINT ? QStringLiteral("SIGINT") : QStringLiteral("SIGTERM")));
    stopPollers();
    if (!m_mqtt) {
        QMetaObject::invokeMethod(this, &BridgeService::stopped, Qt::QueuedConnection);
        return;
    }
    connect(m_mqtt, &MqttConnection::finished, this, &BridgeService::stopped);
    m_mqtt->finish({m_topics->bridgeAvailability(), kOffline, true}, kGoodbyeLimit);
}

void BridgeService::reload()
{
    if (m_stopping)
        return;
    const ConfigResult loaded = loadBridgeConfig(m_configPath);
    if (const auto* errors = std::get_if<ConfigErrors>(&loaded)) {
        for (const QString& line : errors->lines())
            logEvent(QStringLiteral("SIGHUP: %1; the configuration in use is kept").arg(line));
        return;
    }
    BridgeConfig next = std::get<BridgeConfig>(loaded);
    if (const auto shortage = descriptorShortage(next.buses.size())) {
        logEvent(QStringLiteral("SIGHUP: %1: %2; the configuration in use is kept").arg(m_configPath, *shortage));
        return;
    }
    for (const QString& warning : next.warnings)
        logEvent(QStringLiteral("SIGHUP: ") + warning);
    if (next.metrics != m_config.metrics) {
        if (!next.metrics) {
            delete m_metrics;
            m_metrics = nullptr;
        } else if (!listenForScrapes(*next.metrics)) {
            logEvent(QStringLiteral("SIGHUP: the endpoint stays where it was"));
            next.metrics = m_config.metrics;
        }
    }
    stopPollers();
    // Home Assistant forgets the sensors and buses taken out when announce()
    // clears their retained messages, now or at the next connection; the
    // bridge's device config names the buses' entities for removal.
    for (const QString& bus : m_registry.track(next.buses)) {
        if (std::find(m_busesRemoved.begin(), m_busesRemoved.end(), bus) == m_busesRemoved.end())
            m_busesRemoved.push_back(bus);
    }
    std::erase_if(m_busesRemoved, [&](const QString& removed) {
        return std::any_of(next.buses.begin(), next.buses.end(), [&](const BusSettings& b) { return b.name == removed; });
    });
    const bool brokerChanged = next.mqtt != m_config.mqtt;
    if (brokerChanged && m_mqtt) {
        // The old connection says goodbye on its own time.
        MqttConnection* old = m_mqtt;
        m_mqtt = nullptr;
        // Its messages are no longer this service's business.
        disconnect(old, &MqttConnection::messageReceived, this, nullptr);
        m_migration.reset();
        connect(old, &MqttConnection::finished, old, &QObject::deleteLater);
        old->finish({m_topics->bridgeAvailability(), kOffline, true}, kGoodbyeLimit);
        m_topics.reset();
    }
    m_config = std::move(next);
    startPollers();
    if (brokerChanged)
        startMqtt();
    else
        announce();
    logEvent(QStringLiteral("SIGHUP: %1 read again: %2 on %3 %4")
                 .arg(m_configPath, sensorCount(sensorsIn(m_config)))
                 .arg(m_config.buses.size())
                 .arg(m_config.buses.size() == 1 ? QStringLiteral("bus") : QStringLiteral("buses")));
}
