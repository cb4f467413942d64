#include "bridge/bridge_config.h"

#include "bridge/duration_text.h"
#include "bridge/sensor_model.h"
#include "device/device_bounds.h"
#include "english/bound_words.h"
#include "link/gateway_address.h"

#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QRegularExpression>
#include <QUrl>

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

// Letters, digits, _ and -: a bus's name, a bridge's id; safe in a topic,
// a discovery id and a metric's label alike.
bool isPlainName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return plain.match(name).hasMatch();
}

// A topic level or levels: no wildcards, no empty level, no leading or trailing slash.
bool isTopicPrefix(const QString& prefix)
{
    if (prefix.isEmpty() || prefix.contains(QLatin1Char('+')) || prefix.contains(QLatin1Char('#'))
        || prefix.contains(QChar(0)))
        return false;
    return !prefix.split(QLatin1Char('/')).contains(QString());
}

// The host's name with whatever is not plain made "_".
QString plainNameOf(const QString& hostName)
{
    QString plain = hostName.section(QLatin1Char('.'), 0, 0);
    for (QChar& c : plain) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    }
    return plain.isEmpty() ? QStringLiteral("bridge") : plain;
}

class Checker {
public:
    explicit Checker(ConfigErrors& errors) : m_errors(errors) {}

    void problem(const toml::source_region& at, const QString& what)
    {
        m_errors.problems.push_back({int(at.begin.line), int(at.begin.column), what});
    }
    bool failed() const { return !m_errors.problems.empty(); }

    // Every key of `table` must be one of `known`.
    void onlyKnownKeys(const toml::table& table, const QString& tableName, const QStringList& known)
    {
        for (auto&& [key, node] : table) {
            const QString name = qstring(key.str());
            if (known.contains(name))
                continue;
            QString what = QStringLiteral("%1: unknown key \"%2\"").arg(tableName, name);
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
        if (const auto* value = node->as_string())
            return qstring(value->get());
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
        const QFileInfo file(*path);
        if (!file.isFile() || !file.isReadable()) {
            problem(table.get(key)->source(), QStringLiteral("%1.%2: %3 %4")
                                                  .arg(tableName, QLatin1String(key), *path,
                                                       file.exists() ? QStringLiteral("cannot be read")
                                                                     : QStringLiteral("does not exist")));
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
            QString what = QStringLiteral("mqtt.url: \"%1\" is not a broker's URL: \"mqtt://HOST[:PORT]\", or "
                                          "\"mqtts://HOST[:PORT]\" for TLS")
                               .arg(*url);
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
                              .arg(*passwordFile)
                              .arg(kLongestPasswordFile));
        else
            // The first line, as `mosquitto_passwd` and most tools write it.
            mqtt.password = file.readAll().split('\n').value(0).trimmed();
        if (!table.get("username"))
            check.problem(table.get("password_file")->source(),
                          QStringLiteral("mqtt.password_file: a password needs a username"));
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
            if (isTopicPrefix(*value))
                *prefix = *value;
            else
                check.problem(table.get(key)->source(),
                              QStringLiteral("mqtt.%1: \"%2\" is no topic prefix (levels split by /, none empty, "
                                             "no + or #)")
                                  .arg(QLatin1String(key), *value));
        }
    }
    mqtt.bridgeId = plainNameOf(hostName);
    if (const auto id = check.string(table, name, "bridge_id")) {
        if (isPlainName(*id))
            mqtt.bridgeId = *id;
        else
            check.problem(table.get("bridge_id")->source(),
                          QStringLiteral("mqtt.bridge_id: \"%1\" must be letters, digits, _ and - only").arg(*id));
    }
    mqtt.legacyDeviceClasses = check.boolean(table, name, "legacy_device_classes").value_or(false);
    return mqtt;
}

std::optional<MetricsSettings> metricsSettings(const toml::table& table, Checker& check)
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
                      QStringLiteral("metrics.listen: \"%1\" must be an address and a port 1 to 65535, "
                                     "such as \"127.0.0.1:9742\" or \"[::]:9742\"")
                          .arg(*listen));
        return std::nullopt;
    }
    return MetricsSettings{*listen, address, quint16(port)};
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
        if (isPlainName(*busName))
            bus.name = *busName;
        else
            check.problem(table.get("name")->source(),
                          QStringLiteral("bus.name: \"%1\" must be letters, digits, _ and - only").arg(*busName));
    } else if (!table.get("name")) {
        check.problem(table.source(), QStringLiteral("bus.name: missing: each bus has a name of its own"));
    }
    if (const auto port = check.string(table, name, "port")) {
        if (port->isEmpty() || (namesGateway(*port) && !gatewayAddress(*port)))
            check.problem(table.get("port")->source(),
                          QStringLiteral("bus.port: \"%1\" is no port: COMn, a device path, or a gateway "
                                         "SCHEME://HOST:PORT (tcp, rtu-over-tcp) with a port 1 to 65535")
                              .arg(*port));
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
                          QStringLiteral("bus.name: \"%1\" names another bus already").arg(bus->name));
        if (!bus->port.isEmpty()) {
            const auto [taken, isNew] = names.emplace(QStringLiteral("port ") + bus->port, bus->name);
            if (!isNew)
                check.problem(table.get("port")->source(),
                              QStringLiteral("bus.port: %1 is bus \"%2\"'s already: list all its sensors there")
                                  .arg(bus->port, taken->second));
        }
        config.buses.push_back(std::move(*bus));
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
        lines << QStringLiteral("%1:%2:%3: %4").arg(file).arg(std::max(p.line, 1)).arg(std::max(p.column, 1)).arg(p.what);
    return lines;
}

ConfigResult parseBridgeConfig(const QByteArray& text, const QString& fileName, const QString& hostName)
{
    ConfigErrors errors{fileName, {}};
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
        config.metrics = metricsSettings(*metrics, check);
    checkBuses(root, config, check);
    if (!root.get("mqtt") && !root.get("metrics"))
        check.problem(root.source(), QStringLiteral("mqtt, metrics: neither is given, so the readings would go "
                                                    "nowhere: add [mqtt], [metrics] or both"));
    if (check.failed())
        return errors;
    return config;
}

ConfigResult loadBridgeConfig(const QString& path)
{
    QFile file(path);
    // A configuration is small; a huge file is a mistake, not a configuration.
    constexpr qint64 kLargest = 1 << 20;
    if (!file.open(QIODevice::ReadOnly))
        return ConfigErrors{path, {{1, 1, QStringLiteral("cannot be read: %1").arg(file.errorString())}}};
    const QByteArray text = file.read(kLargest + 1);
    if (text.size() > kLargest)
        return ConfigErrors{path, {{1, 1, QStringLiteral("larger than 1 MiB: not a configuration file")}}};
    return parseBridgeConfig(text, path, QHostInfo::localHostName());
}

QString busSummary(const BusSettings& bus)
{
    QStringList addresses;
    for (const std::uint8_t address : bus.addresses)
        addresses << QString::number(address);
    const QString line = namesGateway(bus.port) ? QStringLiteral("%1").arg(bus.port)
                                                : QStringLiteral("%1 at %2 baud").arg(bus.port).arg(bus.baud);
    return QStringLiteral("bus %1: %2, %3 %4, every %5, timeout %6, %7 retries")
        .arg(bus.name, line, bus.addresses.size() == 1 ? QStringLiteral("address") : QStringLiteral("addresses"),
             addresses.join(QStringLiteral(", ")), durationText(bus.period), durationText(bus.timeout))
        .arg(bus.retries);
}
