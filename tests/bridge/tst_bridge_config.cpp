// The bridge's configuration file: a good file read whole, and each way a
// file can be bad named with its line, column and key.
#include "bridge/bridge_config.h"
#include "bridge/duration_text.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray kGoodBus = "[[bus]]\nname = \"mast\"\nport = \"COM4\"\naddresses = [1]\n";

ConfigErrors errorsOf(const QByteArray& text)
{
    const ConfigResult result = parseBridgeConfig(text, QStringLiteral("bridge.toml"), QStringLiteral("gatebox.local"));
    if (const auto* errors = std::get_if<ConfigErrors>(&result))
        return *errors;
    return {};
}

}  // namespace

class TestBridgeConfig : public QObject {
    Q_OBJECT

private slots:
    void goodFile();
    void defaults();
    void badFile_data();
    void badFile();
    void passwordFromItsFile();
    void durations_data();
    void durations();
};

void TestBridgeConfig::goodFile()
{
    const QByteArray text = R"([mqtt]
url = "mqtts://broker.example:8884"
username = "bridge"
topic_prefix = "site/tv4182e"
discovery_prefix = "ha"
bridge_id = "roof-1"
legacy_device_classes = true

[metrics]
listen = "[::1]:9742"

[[bus]]
name = "mast"
port = "COM4"
baud = 19200
addresses = [1, 2, 5]
period = "1m"
timeout = "250ms"
retries = 0

[[bus]]
name = "gate_2"
port = "tcp://192.0.2.7:502"
addresses = [247]
)";
    const ConfigResult result = parseBridgeConfig(text, QStringLiteral("bridge.toml"), QStringLiteral("host"));
    if (const auto* errors = std::get_if<ConfigErrors>(&result))
        QFAIL(qPrintable(errors->lines().join(QLatin1Char('\n'))));
    const BridgeConfig& config = std::get<BridgeConfig>(result);
    QVERIFY(config.mqtt);
    QCOMPARE(config.mqtt->host, QStringLiteral("broker.example"));
    QCOMPARE(config.mqtt->port, 8884);
    QVERIFY(config.mqtt->tls);
    QCOMPARE(config.mqtt->topicPrefix, QStringLiteral("site/tv4182e"));
    QCOMPARE(config.mqtt->discoveryPrefix, QStringLiteral("ha"));
    QCOMPARE(config.mqtt->bridgeId, QStringLiteral("roof-1"));
    QVERIFY(config.mqtt->legacyDeviceClasses);
    QVERIFY(config.metrics);
    QCOMPARE(config.metrics->address, QHostAddress(QStringLiteral("::1")));
    QCOMPARE(config.metrics->port, 9742);
    QCOMPARE(config.buses.size(), std::size_t(2));
    const BusSettings& mast = config.buses[0];
    QCOMPARE(mast.baud, 19200);
    QCOMPARE(mast.addresses, (std::vector<std::uint8_t>{1, 2, 5}));
    QCOMPARE(mast.period, std::chrono::milliseconds(60000));
    QCOMPARE(mast.timeout, std::chrono::milliseconds(250));
    QCOMPARE(mast.retries, 0);
    QCOMPARE(busSummary(mast),
             QStringLiteral("bus mast: COM4 at 19200 baud, addresses 1, 2, 5, every 1 min, timeout 250 ms, 0 retries"));
    QCOMPARE(busSummary(config.buses[1]),
             QStringLiteral("bus gate_2: tcp://192.0.2.7:502, address 247, every 1 s, timeout 500 ms, 2 retries"));
}

void TestBridgeConfig::defaults()
{
    const ConfigResult result = parseBridgeConfig("[mqtt]\nurl = \"mqtt://127.0.0.1\"\n" + kGoodBus,
                                                  QStringLiteral("bridge.toml"), QStringLiteral("gate.box.local"));
    QVERIFY(std::holds_alternative<BridgeConfig>(result));
    const BridgeConfig& config = std::get<BridgeConfig>(result);
    QCOMPARE(config.mqtt->port, 1883);
    QVERIFY(!config.mqtt->tls);
    QCOMPARE(config.mqtt->topicPrefix, QStringLiteral("tv4182e"));
    QCOMPARE(config.mqtt->discoveryPrefix, QStringLiteral("homeassistant"));
    // The host's own name, made plain: its first label, "." and the rest gone.
    QCOMPARE(config.mqtt->bridgeId, QStringLiteral("gate"));
    QVERIFY(!config.mqtt->legacyDeviceClasses);
    QVERIFY(!config.metrics);
    QCOMPARE(config.buses[0].baud, 9600);
    QCOMPARE(config.buses[0].period, std::chrono::milliseconds(1000));
    QCOMPARE(config.buses[0].timeout, std::chrono::milliseconds(500));
    QCOMPARE(config.buses[0].retries, 2);
}

void TestBridgeConfig::badFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");  // the first line

    const QByteArray mqtt = "[mqtt]\nurl = \"mqtt://127.0.0.1\"\n";
    QTest::newRow("unknown key in a bus") << mqtt + kGoodBus + "speed = 9600\n"
                                          << "bridge.toml:7:1: bus: unknown key \"speed\" (known: name, port, baud, "
                                             "addresses, period, timeout, retries)";
    QTest::newRow("unknown table") << mqtt + kGoodBus + "[influx]\n"
                                   << "bridge.toml:7:2: the file: unknown key \"influx\" (known: mqtt, metrics, bus)";
    QTest::newRow("a password in clear")
        << "[mqtt]\nurl = \"mqtt://127.0.0.1\"\npassword = \"secret\"\n" + kGoodBus
        << "bridge.toml:3:1: mqtt: unknown key \"password\" (a password is never kept in this file: put it in a file "
           "of its own, readable only by the service, and name that file in password_file)";
    QTest::newRow("address 0") << mqtt + "[[bus]]\nname = \"a\"\nport = \"COM4\"\naddresses = [1, 0]\n"
                               << "bridge.toml:6:17: bus.addresses: 0 is not an address 1 to 247";
    QTest::newRow("address 248") << mqtt + "[[bus]]\nname = \"a\"\nport = \"COM4\"\naddresses = [248]\n"
                                 << "bridge.toml:6:14: bus.addresses: 248 is not an address 1 to 247";
    QTest::newRow("address as text") << mqtt + "[[bus]]\nname = \"a\"\nport = \"COM4\"\naddresses = [\"3\"]\n"
                                     << "bridge.toml:6:14: bus.addresses: an element is not an address 1 to 247";
    QTest::newRow("address twice") << mqtt + "[[bus]]\nname = \"a\"\nport = \"COM4\"\naddresses = [3, 3]\n"
                                   << "bridge.toml:6:17: bus.addresses: 3 is listed twice";
    QTest::newRow("duplicate bus name")
        << mqtt + kGoodBus + "[[bus]]\nname = \"mast\"\nport = \"COM5\"\naddresses = [1]\n"
        << "bridge.toml:8:8: bus.name: \"mast\" names another bus already";
    QTest::newRow("one port, two buses")
        << mqtt + kGoodBus + "[[bus]]\nname = \"roof\"\nport = \"COM4\"\naddresses = [2]\n"
        << "bridge.toml:9:8: bus.port: COM4 is bus \"mast\"'s already: list all its sensors there";
    QTest::newRow("bus name with a space") << mqtt + "[[bus]]\nname = \"the mast\"\nport = \"COM4\"\naddresses = [1]\n"
                                           << "bridge.toml:4:8: bus.name: \"the mast\" must be letters, digits, _ and - only";
    QTest::newRow("broker over http") << "[mqtt]\nurl = \"http://127.0.0.1:1883\"\n" + kGoodBus
                                      << "bridge.toml:2:7: mqtt.url: \"http://127.0.0.1:1883\" is not a broker's URL: "
                                         "\"mqtt://HOST[:PORT]\", or \"mqtts://HOST[:PORT]\" for TLS";
    QTest::newRow("broker with a password in its URL")
        << "[mqtt]\nurl = \"mqtt://user:secret@127.0.0.1\"\n" + kGoodBus
        << "bridge.toml:2:7: mqtt.url: \"mqtt://user:secret@127.0.0.1\" is not a broker's URL: \"mqtt://HOST[:PORT]\", "
           "or \"mqtts://HOST[:PORT]\" for TLS; a user goes in username, and a password in password_file";
    QTest::newRow("legacy classes as a word") << "[mqtt]\nurl = \"mqtt://127.0.0.1\"\nlegacy_device_classes = \"yes\"\n" + kGoodBus
                                              << "bridge.toml:3:25: mqtt.legacy_device_classes: must be true or false";
    QTest::newRow("no broker URL") << "[mqtt]\nusername = \"u\"\n" + kGoodBus
                                   << "bridge.toml:1:1: mqtt.url: missing: the broker, \"mqtt://HOST:PORT\" or "
                                      "\"mqtts://HOST:PORT\"";
    QTest::newRow("TLS files without TLS")
        << "[mqtt]\nurl = \"mqtt://127.0.0.1\"\nca_file = \"/etc/hostname\"\n" + kGoodBus
        << "bridge.toml:3:11: mqtt.ca_file: TLS files need a \"mqtts://\" url";
    QTest::newRow("a password file that is not there")
        << "[mqtt]\nurl = \"mqtt://127.0.0.1\"\nusername = \"u\"\npassword_file = \"/nonexistent/secret\"\n" + kGoodBus
        << "bridge.toml:4:17: mqtt.password_file: /nonexistent/secret does not exist";
    const QByteArray busHead = mqtt + "[[bus]]\nname = \"a\"\nport = \"COM4\"\naddresses = [1]\n";
    const QString periodError = QStringLiteral("bus.period: must be a positive duration in a string, such as "
                                               "\"500ms\", \"10s\" or \"1m\"");
    QTest::newRow("period zero") << busHead + "period = \"0s\"\n" << "bridge.toml:7:10: " + periodError;
    QTest::newRow("period negative") << busHead + "period = \"-1s\"\n" << "bridge.toml:7:10: " + periodError;
    QTest::newRow("period without a unit") << busHead + "period = \"10\"\n" << "bridge.toml:7:10: " + periodError;
    QTest::newRow("period as a number") << busHead + "period = 10\n" << "bridge.toml:7:10: " + periodError;
    QTest::newRow("timeout of a day") << busHead + "timeout = \"24h\"\n"
                                      << "bridge.toml:7:11: bus.timeout: must be 1 ms to 1 min";
    QTest::newRow("period shorter than the sensor's") << busHead + "period = \"20ms\"\n"
                                                      << "bridge.toml:7:10: bus.period: must be 50 ms to 1 min";
    QTest::newRow("period of a day") << busHead + "period = \"24h\"\n"
                                     << "bridge.toml:7:10: bus.period: must be 50 ms to 1 min";
    const QString baudError = QStringLiteral("bus.baud: must be a number the sensor takes: 4800, 9600, 14400 or 19200");
    QTest::newRow("baud the sensor does not take") << busHead + "baud = 9601\n" << "bridge.toml:7:8: " + baudError;
    QTest::newRow("baud as text") << busHead + "baud = \"9600\"\n" << "bridge.toml:7:8: " + baudError;
    QTest::newRow("retries 11") << busHead + "retries = 11\n" << "bridge.toml:7:11: bus.retries: must be a number 0 to 10";
    QTest::newRow("missing port") << mqtt + "[[bus]]\nname = \"a\"\naddresses = [1]\n"
                                  << "bridge.toml:3:1: bus.port: missing: COMn, a device path, tcp://HOST:PORT or "
                                     "rtu-over-tcp://HOST:PORT";
    QTest::newRow("gateway without a port")
        << mqtt + "[[bus]]\nname = \"a\"\nport = \"tcp://192.0.2.7\"\naddresses = [1]\n"
        << "bridge.toml:5:8: bus.port: \"tcp://192.0.2.7\" is no port: COMn, a device path, or a gateway "
           "SCHEME://HOST:PORT (tcp, rtu-over-tcp) with a port 1 to 65535";
    QTest::newRow("no bus") << mqtt << "bridge.toml:1:1: bus: missing: at least one [[bus]] to poll";
    QTest::newRow("nowhere to publish") << kGoodBus
                                        << "bridge.toml:1:1: mqtt, metrics: neither is given, so the readings would go "
                                           "nowhere: add [mqtt], [metrics] or both";
    QTest::newRow("metrics without a port") << mqtt + "[metrics]\nlisten = \"127.0.0.1\"\n" + kGoodBus
                                            << "bridge.toml:4:10: metrics.listen: \"127.0.0.1\" must be an address and "
                                               "a port 1 to 65535, such as \"127.0.0.1:9742\" or \"[::]:9742\"";
    QTest::newRow("TOML syntax error") << QByteArray("[mqtt\nurl = \"mqtt://127.0.0.1\"\n")
                                       << "bridge.toml:1:6: not valid TOML: Error while parsing table header: "
                                          "expected ']', saw '\\n'";
    QTest::newRow("TOML: a key given twice") << mqtt + "url = \"mqtt://127.0.0.2\"\n" + kGoodBus
                                             << "bridge.toml:3:7: not valid TOML: Error while parsing key-value pair: "
                                                "cannot redefine existing string 'url'";
}

void TestBridgeConfig::badFile()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    const QStringList lines = errorsOf(text).lines();
    QVERIFY2(!lines.isEmpty(), "the file was taken");
    QCOMPARE(lines.first(), error);
}

void TestBridgeConfig::passwordFromItsFile()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("secret"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("s3cret \nignored\n");
    file.close();
    const QByteArray text = "[mqtt]\nurl = \"mqtt://127.0.0.1\"\nusername = \"u\"\npassword_file = \"" + path.toUtf8()
                            + "\"\n" + kGoodBus;
    const ConfigResult result = parseBridgeConfig(text, QStringLiteral("bridge.toml"), QStringLiteral("h"));
    QVERIFY(std::holds_alternative<BridgeConfig>(result));
    QCOMPARE(std::get<BridgeConfig>(result).mqtt->password, QByteArray("s3cret"));

    // Without a user, the broker would never be asked with it.
    const QByteArray alone = "[mqtt]\nurl = \"mqtt://127.0.0.1\"\npassword_file = \"" + path.toUtf8() + "\"\n" + kGoodBus;
    QCOMPARE(errorsOf(alone).lines().value(0),
             QStringLiteral("bridge.toml:3:17: mqtt.password_file: a password needs a username"));
}

void TestBridgeConfig::durations_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("milliseconds");  // -1: refused

    QTest::newRow("500ms") << "500ms" << qint64(500);
    QTest::newRow("10s") << "10s" << qint64(10000);
    QTest::newRow("1m") << "1m" << qint64(60000);
    QTest::newRow("1h") << "1h" << qint64(3600000);
    QTest::newRow("1m30s") << "1m30s" << qint64(90000);
    QTest::newRow("empty") << "" << qint64(-1);
    QTest::newRow("zero") << "0ms" << qint64(-1);
    QTest::newRow("no unit") << "100" << qint64(-1);
    QTest::newRow("no number") << "s" << qint64(-1);
    QTest::newRow("fraction") << "1.5s" << qint64(-1);
    QTest::newRow("days") << "1d" << qint64(-1);
    QTest::newRow("space") << "10 s" << qint64(-1);
    QTest::newRow("overflow") << "99999999999h" << qint64(-1);
}

void TestBridgeConfig::durations()
{
    QFETCH(QString, text);
    QFETCH(qint64, milliseconds);
    const auto duration = positiveDuration(text);
    QCOMPARE(duration ? qint64(duration->count()) : qint64(-1), milliseconds);
}

QTEST_GUILESS_MAIN(TestBridgeConfig)
#include "tst_bridge_config.moc"
