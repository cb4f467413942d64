#include "bridge/bridge_config.h"

#include "bridge/bridge_log.h"
#include "bridge/descriptor_limit.h"
#include "bridge/duration_text.h"
#include "bridge/mqtt_topics.h"
#include "bridge/sensor_model.h"
#include "bridge/toml_nesting.h"
#include "device/device_bounds.h"
#include "english/bound_words.h"
#include "link/gateway_address.h"

#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QTcpServer>
#include <QUrl>

#include <pwd.h>
#include <unistd.h>

#include <toml++/toml.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

using namespace std::chrono;

// A PEM key sealed with a passphrase, in either of OpenSSL's ways of writing one.
bool isEncryptedKey(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.read(1 << 16);
    return text.contains("-----BEGIN ENCRYPTED PRIVATE KEY-----") || text.contains("Proc-Type: 4,ENCRYPTED");
}

const QStringList kMqttKeys{"url",          "username",         "password_file", "ca_file",
                            "cert_file",    "key_file",         "topic_prefix",  "discovery_prefix",
                            "bridge_id",    "legacy_device_classes"};
const QStringList kMetricsKeys{"listen"};
const QStringList kBusKeys{"name", "port", "baud", "addresses", "period", "timeout", "retries"};

// A password file is a line or two, never a large file.
constexpr qint64 kLongestPasswordFile = 4096;

QString qstring(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The one rule for what names a bus or a bridge, and so becomes part of
// topics, client ids, discovery ids and metric labels: 1 to 64 ASCII
// letters, digits, _ and -. Checked character by character, as a pattern's
// $ would also match before a final newline.
constexpr qsizetype kLongestName = 64;

bool isNameCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') || c == QLatin1Char('-');
}

// A name against the rule, or why not.
std::optional<QString> nameFault(const QString& name)
{
    if (name.isEmpty() || !std::all_of(name.begin(), name.end(), isNameCharacter))
        return QStringLiteral("%1 must be letters, digits, _ and - only").arg(quoted(name));
    if (name.size() > kLongestName)
        return QStringLiteral("%1 is longer than %2 characters").arg(quoted(name)).arg(kLongestName);
    return std::nullopt;
}

// What no configured value may hold: C0 and C1 controls, DEL, format
// characters (bidirectional overrides), line and paragraph separators.
bool holdsControl(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return true;
        default:
            return false;
        }
    });
}

// MQTT's largest topic, in bytes of UTF-8.
constexpr qsizetype kLongestTopic = 65535;

// A topic prefix as MQTT and libmosquitto take a topic: one or more levels
// split by /, none empty; no wildcard; not under $ (the broker's own, such
// as $SYS, which clients cannot publish to); no character libmosquitto
// refuses in UTF-8 (controls, surrogates, non-characters).
std::optional<QString> topicPrefixFault(const QString& prefix)
{
    if (prefix.isEmpty() || prefix.contains(QLatin1Char('+')) || prefix.contains(QLatin1Char('#'))
        || prefix.split(QLatin1Char('/')).contains(QString()))
        return QStringLiteral("levels split by /, none empty, no + or #");
    if (prefix.startsWith(QLatin1Char('$')))
        return QStringLiteral("a topic starting with $ is the broker's own: no client publishes there");
    if (!prefix.isValidUtf16())
        return QStringLiteral("not valid Unicode");
    for (const char32_t c : prefix.toUcs4()) {
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE)
            return QStringLiteral("holds U+%1, which MQTT does not take in a topic")
                .arg(QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0')));
    }
    if (prefix.toUtf8().size() > kLongestTopic)
        return QStringLiteral("longer than MQTT's %1 bytes").arg(kLongestTopic);
    return std::nullopt;
}

// The host's name with whatever is not plain made "_", at most as long as a name.
QString plainNameOf(const QString& hostName)
{
    QString plain = hostName.section(QLatin1Char('.'), 0, 0).left(kLongestName);
    for (QChar& c : plain) {
        if (!isNameCharacter(c))
            c = QLatin1Char('_');
    }
    return plain.isEmpty() ? QStringLiteral("bridge") : plain;
}

// Whom --check and the service run as, for messages about what they may do.
QString userName()
{
    const passwd* user = ::getpwuid(::geteuid());
    return user ? QString::fromLocal8Bit(user->pw_name) : QString::number(::geteuid());
}

QString located(const QString& file, const ConfigProblem& p)
{
    return QStringLiteral("%1:%2:%3: %4")
        .arg(printable(file))
        .arg(std::max(p.line, 1))
        .arg(std::max(p.column, 1))
        .arg(printable(p.what));
}

class Checker {
public:
    explicit Checker(ConfigErrors& errors) : m_errors(errors) {}

    void problem(const toml::source_region& at, const QString& what)
    {
        m_errors.problems.push_back({int(at.begin.line), int(at.begin.column), what});
    }
    void warning(const toml::source_region& at, const QString& what)
    {
        m_warnings.push_back({int(at.begin.line), int(at.begin.column), QStringLiteral("warning: ") + what});
    }
    const std::vector<ConfigProblem>& warnings() const { return m_warnings; }
    bool failed() const { return !m_errors.problems.empty(); }

    // Every key of `table` must be one of `known`.
    void onlyKnownKeys(const toml::table& table, const QString& tableName, const QStringList& known)
    {
        for (auto&& [key, node] : table) {
            const QString name = qstring(key.str());
            if (known.contains(name))
                continue;
            QString what = QStringLiteral("%1: unknown key %2").arg(tableName, quoted(name));
            if (name == QLatin1String("password"))
                what += QStringLiteral(" (a password is never kept in this file: put it in a file of its own, "
                                       "readable only by the service, and name that file in password_file)");
            else
                what += QStringLiteral(" (known: %1)").arg(known.join(QStringLiteral(", ")));
            problem(key.source(), what);
        }
    }

    std::optional<QString> string(const toml::table& table, const QString& tableName, const char* key)
    {
        const toml::node* node = table.get(key);
        if (!node)
            return std::nullopt;
        if (const auto* value = node->as_string()) {
            const QString text = qstring(value->get());
            if (!holdsControl(text))
                return text;
            problem(node->source(), QStringLiteral("%1.%2: %3 holds a control character")
                                        .arg(tableName, QLatin1String(key), quoted(text)));
            return std::nullopt;
        }
        problem(node->source(), QStringLiteral("%1.%2: must be a string").arg(tableName, QLatin1String(key)));
        return std::nullopt;
    }

    std::optional<bool> boolean(const toml::table& table, const QString& tableName, const char* key)
    {
        const toml::node* node = table.get(key);
        if (!node)
            return std::nullopt;
        if (const auto* value = node->as_boolean())
            return value->get();
        problem(node->source(), QStringLiteral("%1.%2: must be true or false").arg(tableName, QLatin1String(key)));
        return std::nullopt;
    }

    // A file that the service reads: it must be there and readable now.
    std::optional<QString> readableFile(const toml::table& table, const QString& tableName, const char* key)
    {
        const std::optional<QString> path = string(table, tableName, key);
        if (!path)
            return std::nullopt;
        const QFileInfo info(*path);
        QFile file(*path);
        // Opened, not only looked at: as whoever runs this, root included.
        if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
            problem(table.get(key)->source(),
                    QStringLiteral("%1.%2: %3 %4")
                        .arg(tableName, QLatin1String(key), quoted(*path),
                             !info.exists() ? QStringLiteral("does not exist")
                             : !info.isFile()
                                 ? QStringLiteral("is not a file")
                                 : QStringLiteral("cannot be read by user %1: %2").arg(userName(), file.errorString())));
            return std::nullopt;
        }
        return *path;
    }

    std::optional<milliseconds> duration(const toml::table& table, const QString& tableName, const char* key)
    {
        const toml::node* node = table.get(key);
        if (!node)
            return std::nullopt;
        const auto* text = node->as_string();
        const std::optional<milliseconds> value = text ? positiveDuration(qstring(text->get())) : std::nullopt;
        if (!value)
            problem(node->source(), QStringLiteral("%1.%2: must be a positive duration in a string, "
                                                   "such as \"500ms\", \"10s\" or \"1m\"")
                                        .arg(tableName, QLatin1String(key)));
        return value;
    }

    // The same, held to the device's bounds.
    std::optional<milliseconds> duration(const toml::table& table, const QString& tableName, const char* key,
                                         milliseconds lowest, milliseconds highest)
    {
        const std::optional<milliseconds> value = duration(table, tableName, key);
        if (!value || (*value >= lowest && *value <= highest))
            return value;
        problem(table.get(key)->source(),
                QStringLiteral("%1.%2: must be %3 to %4")
                    .arg(tableName, QLatin1String(key), durationText(lowest), durationText(highest)));
        return std::nullopt;
    }

    // A table given as [name], or nothing when it is absent.
    const toml::table* table(const toml::table& root, const char* key)
    {
        const toml::node* node = root.get(key);
        if (!node)
            return nullptr;
        if (const auto* table = node->as_table())
            return table;
        problem(node->source(), QStringLiteral("%1: must be a table, [%1]").arg(QLatin1String(key)));
        return nullptr;
    }

private:
    ConfigErrors& m_errors;
    std::vector<ConfigProblem> m_warnings;
};

std::optional<MqttSettings> mqttSettings(const toml::table& table, const QString& hostName, Checker& check)
{
    const QString name = QStringLiteral("mqtt");
    check.onlyKnownKeys(table, name, kMqttKeys);
    MqttSettings mqtt;
    const std::optional<QString> url = check.string(table, name, "url");
    if (!url && !table.get("url"))
        check.problem(table.source(), QStringLiteral("mqtt.url: missing: the broker, \"mqtt://HOST:PORT\" "
                                                     "or \"mqtts://HOST:PORT\""));
    if (url) {
        const QUrl parsed(*url, QUrl::StrictMode);
        const QString scheme = parsed.scheme();
        const bool known = scheme == QLatin1String("mqtt") || scheme == QLatin1String("mqtts");
        const int port = parsed.port(scheme == QLatin1String("mqtts") ? 8883 : 1883);
        if (!known || !parsed.isValid() || parsed.host().isEmpty() || port < 1 || !parsed.userInfo().isEmpty()
            || !(parsed.path().isEmpty() || parsed.path() == QLatin1String("/")) || parsed.hasQuery()
            || parsed.hasFragment()) {
            QString what = QStringLiteral("mqtt.url: %1 is not a broker's URL: \"mqtt://HOST[:PORT]\", or "
                                          "\"mqtts://HOST[:PORT]\" for TLS")
                               .arg(quoted(*url));
            if (!parsed.userInfo().isEmpty())
                what += QStringLiteral("; a user goes in username, and a password in password_file");
            check.problem(table.get("url")->source(), what);
        } else {
            mqtt.url = *url;
            mqtt.host = parsed.host();
            mqtt.port = quint16(port);
            mqtt.tls = scheme == QLatin1String("mqtts");
        }
    }
    mqtt.username = check.string(table, name, "username").value_or(QString());
    if (const auto passwordFile = check.readableFile(table, name, "password_file")) {
        mqtt.passwordFile = *passwordFile;
        QFile file(*passwordFile);
        if (file.size() > kLongestPasswordFile || !file.open(QIODevice::ReadOnly))
            check.problem(table.get("password_file")->source(),
                          QStringLiteral("mqtt.password_file: %1 is no password file (larger than %2 bytes, "
                                         "or unreadable)")
                              .arg(quoted(*passwordFile))
                              .arg(kLongestPasswordFile));
        else
            // The first line, as `mosquitto_passwd` and most tools write it.
            mqtt.password = file.readAll().split('\n').value(0).trimmed();
        if (!table.get("username"))
            check.problem(table.get("password_file")->source(),
                          QStringLiteral("mqtt.password_file: a password needs a username"));
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
        if (QFileInfo(*passwordFile).permissions() & others)
            check.warning(table.get("password_file")->source(),
                          QStringLiteral("mqtt.password_file: %1 can be read by others than its owner: make it "
                                         "readable by the service alone (chmod 600), or give it to the service as "
                                         "a credential")
                              .arg(quoted(*passwordFile)));
    }
    const char* tlsKeys[] = {"ca_file", "cert_file", "key_file"};
    QString* tlsFiles[] = {&mqtt.caFile, &mqtt.certFile, &mqtt.keyFile};
    for (std::size_t i = 0; i < 3; ++i) {
        if (const auto file = check.readableFile(table, name, tlsKeys[i]))
            *tlsFiles[i] = *file;
        if (table.get(tlsKeys[i]) && url && !url->startsWith(QLatin1String("mqtts://")))
            check.problem(table.get(tlsKeys[i])->source(),
                          QStringLiteral("mqtt.%1: TLS files need a \"mqtts://\" url").arg(QLatin1String(tlsKeys[i])));
    }
    // libmosquitto would ask for the passphrase on the terminal, or fail
    // with a bare "TLS error" under systemd.
    if (!mqtt.keyFile.isEmpty() && isEncryptedKey(mqtt.keyFile))
        check.problem(table.get("key_file")->source(),
                      QStringLiteral("mqtt.key_file: %1 is encrypted with a passphrase, which the bridge cannot "
                                     "enter: give it the key without one (openssl pkey -in KEY -out PLAIN), "
                                     "readable only by the service")
                          .arg(mqtt.keyFile));
    if (bool(table.get("cert_file")) != bool(table.get("key_file")))
        check.problem(table.get(table.get("cert_file") ? "cert_file" : "key_file")->source(),
                      QStringLiteral("mqtt.cert_file and mqtt.key_file: give both or neither"));
    const std::pair<const char*, QString*> prefixes[] = {{"topic_prefix", &mqtt.topicPrefix},
                                                         {"discovery_prefix", &mqtt.discoveryPrefix}};
    for (const auto& [key, prefix] : prefixes) {
        if (const auto value = check.string(table, name, key)) {
            if (const auto fault = topicPrefixFault(*value))
                check.problem(table.get(key)->source(), QStringLiteral("mqtt.%1: %2 is no topic prefix: %3")
                                                            .arg(QLatin1String(key), quoted(*value), *fault));
            else
                *prefix = *value;
        }
    }
    mqtt.bridgeId = plainNameOf(hostName);
    if (const auto id = check.string(table, name, "bridge_id")) {
        if (const auto fault = nameFault(*id))
            check.problem(table.get("bridge_id")->source(), QStringLiteral("mqtt.bridge_id: ") + *fault);
        else
            mqtt.bridgeId = *id;
    }
    mqtt.legacyDeviceClasses = check.boolean(table, name, "legacy_device_classes").value_or(false);
    return mqtt;
}

// The lowest port any user may listen on; 1024 unless the system says otherwise.
int firstUnprivilegedPort()
{
    QFile file(QStringLiteral("/proc/sys/net/ipv4/ip_unprivileged_port_start"));
    bool ok = false;
    const int port = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt(&ok) : 0;
    return ok ? port : 1024;
}

// The endpoint's address bound for a moment, as the service will bind it.
void tryListening(const toml::node& at, const MetricsSettings& metrics, Checker& check)
{
    QTcpServer server;
    const QString where = QStringLiteral("metrics.listen: %1").arg(quoted(metrics.listen));
    if (!server.listen(metrics.address, metrics.port)) {
        if (server.serverError() == QAbstractSocket::AddressInUseError)
            check.warning(at.source(), QStringLiteral("%1 is taken now: by this bridge, if it runs (a reload keeps "
                                                      "its endpoint), or else by another program, and the service "
                                                      "would not start")
                                           .arg(where));
        else if (server.serverError() == QAbstractSocket::SocketAccessError)
            check.problem(at.source(), QStringLiteral("%1: user %2 may not listen on port %3: only a privileged user "
                                                      "may listen below %4; use a port from %4 up")
                                           .arg(where, userName())
                                           .arg(metrics.port)
                                           .arg(firstUnprivilegedPort()));
        else
            check.problem(at.source(), QStringLiteral("%1: cannot listen there: %2").arg(where, server.errorString()));
        return;
    }
    if (metrics.port < firstUnprivilegedPort() && ::geteuid() == 0)
        check.warning(at.source(), QStringLiteral("%1: port %2 is below %3: root may listen there, but the "
                                                  "packaged service runs as a user of its own and may not: use a "
                                                  "port from %3 up")
                                       .arg(where)
                                       .arg(metrics.port)
                                       .arg(firstUnprivilegedPort()));
}

std::optional<MetricsSettings> metricsSettings(const toml::table& table, Checker& check, ConfigTrials trials)
{
    const QString name = QStringLiteral("metrics");
    check.onlyKnownKeys(table, name, kMetricsKeys);
    const std::optional<QString> listen = check.string(table, name, "listen");
    if (!listen) {
        if (!table.get("listen"))
            check.problem(table.source(), QStringLiteral("metrics.listen: missing: where the endpoint listens, "
                                                         "\"HOST:PORT\" (leave out [metrics] for none)"));
        return std::nullopt;
    }
    const qsizetype colon = listen->lastIndexOf(QLatin1Char(':'));
    QString host = listen->left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    bool portOk = false;
    const uint port = listen->mid(colon + 1).toUInt(&portOk);
    QHostAddress address(host == QLatin1String("localhost") ? QStringLiteral("127.0.0.1") : host);
    if (colon < 0 || !portOk || port < 1 || port > 65535 || address.isNull()) {
        check.problem(table.get("listen")->source(),
                      QStringLiteral("metrics.listen: %1 must be an address and a port 1 to 65535, "
                                     "such as \"127.0.0.1:9742\" or \"[::]:9742\"")
                          .arg(quoted(*listen)));
        return std::nullopt;
    }
    const MetricsSettings metrics{*listen, address, quint16(port)};
    if (trials == ConfigTrials::WhatTheServiceNeeds)
        tryListening(*table.get("listen"), metrics, check);
    return metrics;
}

std::vector<std::uint8_t> busAddresses(const toml::table& table, Checker& check)
{
    std::vector<std::uint8_t> addresses;
    const toml::node* node = table.get("addresses");
    if (!node)
        return addresses;
    const auto* array = node->as_array();
    if (!array || array->empty()) {
        check.problem(node->source(), QStringLiteral("bus.addresses: must be a list of addresses %1 to %2, "
                                                     "such as [1, 2, 5]")
                                          .arg(kLowestAddress)
                                          .arg(kHighestBusAddress));
        return addresses;
    }
    for (const toml::node& element : *array) {
        const auto* integer = element.as_integer();
        if (!integer || !takesBusAddress(integer->get())) {
            const QString what = integer ? QString::number(integer->get()) : QStringLiteral("an element");
            check.problem(element.source(), QStringLiteral("bus.addresses: %1 is not an address %2 to %3")
                                                .arg(what)
                                                .arg(kLowestAddress)
                                                .arg(kHighestBusAddress));
            continue;
        }
        const auto address = std::uint8_t(integer->get());
        if (std::find(addresses.begin(), addresses.end(), address) != addresses.end())
            check.problem(element.source(), QStringLiteral("bus.addresses: %1 is listed twice").arg(address));
        else
            addresses.push_back(address);
    }
    return addresses;
}

std::optional<BusSettings> busSettings(const toml::table& table, Checker& check)
{
    const QString name = QStringLiteral("bus");
    check.onlyKnownKeys(table, name, kBusKeys);
    BusSettings bus;
    if (const auto busName = check.string(table, name, "name")) {
        if (const auto fault = nameFault(*busName))
            check.problem(table.get("name")->source(), QStringLiteral("bus.name: ") + *fault);
        else
            bus.name = *busName;
    } else if (!table.get("name")) {
        check.problem(table.source(), QStringLiteral("bus.name: missing: each bus has a name of its own"));
    }
    if (const auto port = check.string(table, name, "port")) {
        if (port->isEmpty() || (namesGateway(*port) && !gatewayAddress(*port)))
            check.problem(table.get("port")->source(),
                          QStringLiteral("bus.port: %1 is no port: COMn, a device path, or a gateway "
                                         "SCHEME://HOST:PORT (tcp, rtu-over-tcp) with a port 1 to 65535")
                              .arg(quoted(*port)));
        else
            bus.port = *port;
    } else if (!table.get("port")) {
        check.problem(table.source(), QStringLiteral("bus.port: missing: COMn, a device path, tcp://HOST:PORT "
                                                     "or rtu-over-tcp://HOST:PORT"));
    }
    if (const toml::node* baud = table.get("baud")) {
        const auto* integer = baud->as_integer();
        if (!integer || !takesBaudRate(integer->get()))
            check.problem(baud->source(), QStringLiteral("bus.baud: must be a number the sensor takes: %1")
                                              .arg(sensorBaudsText()));
        else
            bus.baud = int(integer->get());
    }
    bus.addresses = busAddresses(table, check);
    if (!table.get("addresses"))
        check.problem(table.source(), QStringLiteral("bus.addresses: missing: the sensors to read, such as [1, 2, 5]"));
    bus.period = check.duration(table, name, "period", milliseconds{kShortestPeriodMs}, milliseconds{kLongestPeriodMs})
                     .value_or(bus.period);
    bus.timeout = check.duration(table, name, "timeout", milliseconds{kShortestTimeoutMs}, milliseconds{kLongestTimeoutMs})
                      .value_or(bus.timeout);
    if (const toml::node* retries = table.get("retries")) {
        const auto* integer = retries->as_integer();
        if (!integer || !isRetryCount(integer->get()))
            check.problem(retries->source(), QStringLiteral("bus.retries: must be a number 0 to %1").arg(kMostRetries));
        else
            bus.retries = int(integer->get());
    }
    return bus;
}

void checkBuses(const toml::table& root, BridgeConfig& config, Checker& check)
{
    const toml::node* node = root.get("bus");
    if (!node) {
        check.problem(root.source(), QStringLiteral("bus: missing: at least one [[bus]] to poll"));
        return;
    }
    const auto* buses = node->as_array();
    if (!buses || !buses->is_array_of_tables()) {
        check.problem(node->source(), QStringLiteral("bus: must be tables, each starting [[bus]]"));
        return;
    }
    std::map<QString, QString> names;  // name or port → the bus's name that took it
    for (const toml::node& element : *buses) {
        const toml::table& table = *element.as_table();
        std::optional<BusSettings> bus = busSettings(table, check);
        if (!bus)
            continue;
        if (!bus->name.isEmpty() && !names.emplace(QStringLiteral("name ") + bus->name, bus->name).second)
            check.problem(table.get("name")->source(),
                          QStringLiteral("bus.name: %1 names another bus already").arg(quoted(bus->name)));
        if (!bus->port.isEmpty()) {
            const auto [taken, isNew] = names.emplace(QStringLiteral("port ") + bus->port, bus->name);
            if (!isNew)
                check.problem(table.get("port")->source(),
                              QStringLiteral("bus.port: %1 is bus %2's already: list all its sensors there")
                                  .arg(quoted(bus->port), quoted(taken->second)));
        }
        config.buses.push_back(std::move(*bus));
    }
}

// Every topic the bridge publishes to or subscribes to must fit MQTT's
// length: the longest come from the longest bus name with its largest
// address, under each prefix.
void checkTopicLengths(const toml::table& root, const BridgeConfig& config, Checker& check)
{
    const MqttTopics topics(*config.mqtt);
    const auto bytes = [](const QString& topic) { return topic.toUtf8().size(); };
    qsizetype underPrefix = std::max(bytes(topics.bridgeAvailability()), bytes(topics.inventoryMarker()));
    qsizetype underDiscovery = std::max({bytes(topics.bridgeDiscovery()), bytes(topics.entityDiscoveryOfBridge()),
                                         bytes(topics.homeAssistantStatus())});
    for (const BusSettings& bus : config.buses) {
        const std::uint8_t address = *std::max_element(bus.addresses.begin(), bus.addresses.end());
        underPrefix = std::max({underPrefix, bytes(topics.sensorState(bus.name, address)),
                                bytes(topics.sensorAvailability(bus.name, address)),
                                bytes(topics.sensorLastFailure(bus.name, address)), bytes(topics.busHealth(bus.name))});
        underDiscovery = std::max({underDiscovery, bytes(topics.sensorDiscovery(bus.name, address)),
                                   bytes(topics.entityDiscoveryOfSensor(bus.name, address))});
    }
    const toml::table& mqtt = *root.get("mqtt")->as_table();
    const std::pair<const char*, qsizetype> longest[] = {{"topic_prefix", underPrefix}, {"discovery_prefix", underDiscovery}};
    for (const auto& [key, length] : longest) {
        if (length > kLongestTopic)
            check.problem(mqtt.get(key) ? mqtt.get(key)->source() : mqtt.source(),
                          QStringLiteral("mqtt.%1: its longest topic would be %2 bytes, longer than MQTT's %3")
                              .arg(QLatin1String(key))
                              .arg(length)
                              .arg(kLongestTopic));
    }
}

}  // namespace

QStringList ConfigErrors::lines() const
{
    std::vector<ConfigProblem> sorted = problems;
    std::stable_sort(sorted.begin(), sorted.end(), [](const ConfigProblem& a, const ConfigProblem& b) {
        return std::pair(a.line, a.column) < std::pair(b.line, b.column);
    });
    QStringList lines;
    for (const ConfigProblem& p : sorted)
        lines << located(file, p);
    return lines;
}

ConfigResult parseBridgeConfig(const QByteArray& text, const QString& fileName, const QString& hostName,
                               ConfigTrials trials)
{
    ConfigErrors errors{fileName, {}};
    if (const auto fault = nestingFault(text)) {
        errors.problems.push_back({fault->line, fault->column, QStringLiteral("nested too deep: ") + fault->what});
        return errors;
    }
    toml::table root;
    try {
        root = toml::parse(std::string_view(text.constData(), std::size_t(text.size())), fileName.toStdString());
    } catch (const toml::parse_error& error) {
        errors.problems.push_back({int(error.source().begin.line), int(error.source().begin.column),
                                   QStringLiteral("not valid TOML: %1").arg(qstring(error.description()))});
        return errors;
    }
    Checker check(errors);
    BridgeConfig config;
    check.onlyKnownKeys(root, QStringLiteral("the file"), {"mqtt", "metrics", "bus"});
    if (const toml::table* mqtt = check.table(root, "mqtt"))
        config.mqtt = mqttSettings(*mqtt, hostName, check);
    if (const toml::table* metrics = check.table(root, "metrics"))
        config.metrics = metricsSettings(*metrics, check, trials);
    checkBuses(root, config, check);
    if (!check.failed() && config.mqtt)
        checkTopicLengths(root, config, check);
    if (!root.get("mqtt") && !root.get("metrics"))
        check.problem(root.source(), QStringLiteral("mqtt, metrics: neither is given, so the readings would go "
                                                    "nowhere: add [mqtt], [metrics] or both"));
    if (check.failed())
        return errors;
    const std::size_t needed = descriptorsNeeded(config.buses.size());
    const DescriptorLimit limit = descriptorLimit();
    if (trials == ConfigTrials::WhatTheServiceNeeds && needed > limit.hard)
        check.warning(root.get("bus")->source(),
                      QStringLiteral("bus: %1 buses need about %2 open descriptors, more than the %3 that user %4 may "
                                     "open here (ulimit -n; LimitNOFILE= for the service): the bridge would not start")
                          .arg(config.buses.size())
                          .arg(needed)
                          .arg(limit.hard)
                          .arg(userName()));
    std::vector<ConfigProblem> warnings = check.warnings();
    std::stable_sort(warnings.begin(), warnings.end(), [](const ConfigProblem& a, const ConfigProblem& b) {
        return std::pair(a.line, a.column) < std::pair(b.line, b.column);
    });
    for (const ConfigProblem& warning : warnings)
        config.warnings << located(fileName, warning);
    return config;
}

ConfigResult loadBridgeConfig(const QString& path, ConfigTrials trials)
{
    QFile file(path);
    // A configuration is small; a huge file is a mistake, not a configuration.
    constexpr qint64 kLargest = 1 << 20;
    if (!file.open(QIODevice::ReadOnly))
        return ConfigErrors{path, {{1, 1, QStringLiteral("cannot be read: %1").arg(file.errorString())}}};
    const QByteArray text = file.read(kLargest + 1);
    if (text.size() > kLargest)
        return ConfigErrors{path, {{1, 1, QStringLiteral("larger than 1 MiB: not a configuration file")}}};
    return parseBridgeConfig(text, path, QHostInfo::localHostName(), trials);
}

QString busSummary(const BusSettings& bus)
{
    QStringList addresses;
    for (const std::uint8_t address : bus.addresses)
        addresses << QString::number(address);
    const QString line = namesGateway(bus.port) ? printable(bus.port)
                                                : QStringLiteral("%1 at %2 baud").arg(printable(bus.port)).arg(bus.baud);
    return QStringLiteral("bus %1: %2, %3 %4, every %5, timeout %6, %7 retries")
        .arg(bus.name, line, bus.addresses.size() == 1 ? QStringLiteral("address") : QStringLiteral("addresses"),
             addresses.join(QStringLiteral(", ")), durationText(bus.period), durationText(bus.timeout))
        .arg(bus.retries);
}
