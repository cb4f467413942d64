#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

// The bridge's configuration, as its TOML file gives it, checked whole.

struct MqttSettings {
    QString url;  // as written: "mqtt://host:1883", "mqtts://host"
    QString host;
    quint16 port = 1883;
    bool tls = false;
    QString caFile;    // mqtts: the authorities to trust; the system's without it
    QString certFile;  // mqtts: this client's certificate and key, both or neither
    QString keyFile;
    QString username;
    QString passwordFile;
    QByteArray password;  // read from passwordFile; never written anywhere
    QString topicPrefix = QStringLiteral("tv4182e");
    QString discoveryPrefix = QStringLiteral("homeassistant");
    // Names this bridge in its topics, unique ids and MQTT client id, so
    // that many bridges can share a broker; the host name by default.
    QString bridgeId;
    // Home Assistant before 2025.1 knows no wind direction class and before
    // 2023.1 no atmospheric pressure: discovery then names the classes it had.
    bool legacyDeviceClasses = false;

    friend bool operator==(const MqttSettings&, const MqttSettings&) = default;
};

struct MetricsSettings {
    QString listen;  // as written: "127.0.0.1:9742"
    QHostAddress address;
    quint16 port = 0;

    friend bool operator==(const MetricsSettings&, const MetricsSettings&) = default;
};

struct BusSettings {
    QString name;
    QString port;  // as the command-line tool's --port: COMn, a device path, tcp://…, rtu-over-tcp://…
    int baud = 9600;
    std::vector<std::uint8_t> addresses;
    std::chrono::milliseconds period{1000};
    std::chrono::milliseconds timeout{500};
    int retries = 2;

    friend bool operator==(const BusSettings&, const BusSettings&) = default;
};

struct BridgeConfig {
    std::optional<MqttSettings> mqtt;        // no [mqtt]: nothing published to a broker
    std::optional<MetricsSettings> metrics;  // no [metrics]: no HTTP endpoint
    std::vector<BusSettings> buses;
    // What the service may mind though the file is good, each
    // "FILE:LINE:COLUMN: warning: what": said by --check and in the log.
    QStringList warnings;
};

// One thing wrong with the file, where it is.
struct ConfigProblem {
    int line = 0;
    int column = 0;
    QString what;  // names the key: "bus.baud: 9601 is not a rate the sensor takes (…)"
};

// Every problem of a file, in the order of the file: "FILE:LINE:COLUMN: what".
struct ConfigErrors {
    QString file;
    std::vector<ConfigProblem> problems;
    QStringList lines() const;
};

using ConfigResult = std::variant<BridgeConfig, ConfigErrors>;

// The service reads the file alone; --check also tries, as the user who runs
// it, what the service will need: the metrics port bound for a moment (a
// problem when refused, a warning when another program holds it), and
// descriptors enough for the buses (a warning).
enum class ConfigTrials { FileOnly, WhatTheServiceNeeds };

// The file's text checked whole; `fileName` names it in the errors, and
// `hostName` gives the bridge's id when the file names none. Files the text
// names (the password file, the TLS files) are read or looked at here.
ConfigResult parseBridgeConfig(const QByteArray& text, const QString& fileName, const QString& hostName,
                               ConfigTrials trials = ConfigTrials::FileOnly);
// The file read, then checked; one that cannot be read is a problem at 1:1.
ConfigResult loadBridgeConfig(const QString& path, ConfigTrials trials = ConfigTrials::FileOnly);

// The configuration file the service reads without --config.
inline constexpr char kDefaultConfigPath[] = "/etc/tv4182e/bridge.toml";

// One line a bus, for --check: "bus mast: COM4 at 9600 baud, addresses 1, 2, 5, every 1 s".
QString busSummary(const BusSettings& bus);
