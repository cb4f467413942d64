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
    void nestingOnlyInKeysAndValues();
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
        << "bridge.toml:9:8: bus.port: \"COM4\" is bus \"mast\"'s already: list all its sensors there";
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
        << "bridge.toml:4:17: mqtt.password_file: \"/nonexistent/secret\" does not exist";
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

    // Names become topics, client ids and label values: one rule, and a
    // refused value is echoed escaped, never raw.
    QTest::newRow("bridge id ending in a newline")
        << "[mqtt]\nurl = \"mqtt://127.0.0.1\"\nbridge_id = \"probe\\n\"\n" + kGoodBus
        << "bridge.toml:3:13: mqtt.bridge_id: \"probe\\n\" holds a control character";
    QTest::newRow("bus name ending in a newline") << mqtt + "[[bus]]\nname = \"mast\\n\"\nport = \"COM4\"\naddresses = [1]\n"
                                                  << "bridge.toml:4:8: bus.name: \"mast\\n\" holds a control character";
    QTest::newRow("bus name of 65 characters")
        << mqtt + "[[bus]]\nname = \"" + QByteArray(65, 'm') + "\"\nport = \"COM4\"\naddresses = [1]\n"
        << "bridge.toml:4:8: bus.name: \"" + QString(65, QLatin1Char('m')) + "\" is longer than 64 characters";
    QTest::newRow("empty bridge id") << "[mqtt]\nurl = \"mqtt://127.0.0.1\"\nbridge_id = \"\"\n" + kGoodBus
                                     << "bridge.toml:3:13: mqtt.bridge_id: \"\" must be letters, digits, _ and - only";
    QTest::newRow("bus name with a quote and a backslash")
        << mqtt + "[[bus]]\nname = 'a\"b\\c'\nport = \"COM4\"\naddresses = [1]\n"
        << "bridge.toml:4:8: bus.name: \"a\\\"b\\\\c\" must be letters, digits, _ and - only";
    QTest::newRow("unknown key with a terminal's escape")
        << mqtt + kGoodBus + "\"x\\u001b[31mred\" = 1\n"
        << "bridge.toml:7:1: bus: unknown key \"x\\u001B[31mred\" (known: name, port, baud, addresses, period, "
           "timeout, retries)";
    QTest::newRow("port with a line of its own")
        << mqtt + "[[bus]]\nname = \"a\"\nport = \"COM4\\ntv4182e-bridge: started\"\naddresses = [1]\n"
        << "bridge.toml:5:8: bus.port: \"COM4\\ntv4182e-bridge: started\" holds a control character";
    QTest::newRow("url with a right-to-left override")
        << "[mqtt]\nurl = \"mqtt://127.0.0.1\\u202E\"\n" + kGoodBus
        << "bridge.toml:2:7: mqtt.url: \"mqtt://127.0.0.1\\u202E\" holds a control character";

    // A prefix libmosquitto or the broker would refuse: nothing would be published.
    const auto prefixRow = [&](const char* name, const QByteArray& key, const QByteArray& value, const QString& error) {
        QTest::newRow(name) << "[mqtt]\nurl = \"mqtt://127.0.0.1\"\n" + key + " = \"" + value + "\"\n" + kGoodBus
                            << "bridge.toml:3:" + QString::number(key.size() + 4) + ": mqtt." + QString::fromUtf8(key)
                                   + ": " + error;
    };
    prefixRow("prefix with a bell", "topic_prefix", "site\\u0007", "\"site\\u0007\" holds a control character");
    prefixRow("prefix with a C1 control", "topic_prefix", "site\\u0085", "\"site\\u0085\" holds a control character");
    prefixRow("prefix under $SYS", "topic_prefix", "$SYS/tv4182e",
              "\"$SYS/tv4182e\" is no topic prefix: a topic starting with $ is the broker's own: no client publishes "
              "there");
    prefixRow("discovery prefix under $", "discovery_prefix", "$ha",
              "\"$ha\" is no topic prefix: a topic starting with $ is the broker's own: no client publishes there");
    prefixRow("prefix with a wildcard", "topic_prefix", "site/+/x",
              "\"site/+/x\" is no topic prefix: levels split by /, none empty, no + or #");
    prefixRow("prefix with a non-character", "topic_prefix", "site\\uFFFF",
              "\"site\\uFFFF\" is no topic prefix: holds U+FFFF, which MQTT does not take in a topic");
    prefixRow("prefix of 65,535 bytes", "topic_prefix", QByteArray(65535, 'p'),
              "its longest topic would be 65563 bytes, longer than MQTT's 65535");
    prefixRow("discovery prefix of 65,500 bytes", "discovery_prefix", QByteArray(65500, 'h'),
              "its longest topic would be 65539 bytes, longer than MQTT's 65535");
    prefixRow("prefix of 70,000 bytes", "topic_prefix", QByteArray(70000, 'p'),
              "\"" + QString(70000, QLatin1Char('p')) + "\" is no topic prefix: longer than MQTT's 65535 bytes");

    // The parser walks nesting by recursion: a deep file is refused before it.
    QTest::newRow("60,000 dotted levels") << "a" + QByteArray(".a").repeated(60000) + " = 1\n"
                                          << "bridge.toml:1:16: nested too deep: a key of more than 8 dotted parts (this "
                                             "file's keys have 2 at most)";
    QTest::newRow("a table's header 9 deep") << mqtt + kGoodBus + "[a.b.c.d.e.f.g.h.i]\n"
                                             << "bridge.toml:7:17: nested too deep: a key of more than 8 dotted parts "
                                                "(this file's keys have 2 at most)";
    QTest::newRow("60,000 nested arrays") << "a = " + QByteArray("[").repeated(60000) + QByteArray("]").repeated(60000) + "\n"
                                          << "bridge.toml:1:13: nested too deep: arrays and inline tables nested more "
                                             "than 8 deep";
    QTest::newRow("60,000 nested inline tables")
        << "a = " + QByteArray("{b = ").repeated(60000) + "1" + QByteArray("}").repeated(60000) + "\n"
        << "bridge.toml:1:45: nested too deep: arrays and inline tables nested more than 8 deep";
    QTest::newRow("dotted keys deep in an inline table")
        << QByteArray("a = {b = 1, c.d.e.f.g.h.i.j.k = 2}\n")
        << "bridge.toml:1:28: nested too deep: a key of more than 8 dotted parts (this file's keys have 2 at most)";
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
    // Each problem one line, whatever the file holds.
    for (const QString& line : lines)
        QVERIFY2(std::none_of(line.begin(), line.end(), [](QChar c) { return c.category() == QChar::Other_Control; }),
                 qPrintable(line));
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

void TestBridgeConfig::nestingOnlyInKeysAndValues()
{
    // Dots and brackets in strings and comments nest nothing, nor do a
    // number's dots; the file is judged on what it says.
    const QByteArray text = "# [[[[[[[[[[ a.b.c.d.e.f.g.h.i.j\n"
                            "[mqtt] # {{{{{{{{{{\n"
                            "url = \"mqtt://127.0.0.1\" # a.b.c.d.e.f.g.h.i.j\n"
                            "username = 'x.x.x.x.x.x.x.x.x.x[[[[[[[[[['\n"
                            "\"discovery_prefix\" = \"\"\"a.b.c.d.e.f.g.h.i/{{{{{{{{{{\\\"\"\"\"\n"
                            "topic_prefix = '''[[[[[[[[[[.a.b.c.d.e.f.g.h.i.j'''\n"
                            "\n"
                            + kGoodBus + "retries = 2.5 # 1.2.3.4.5.6.7.8.9.0\n";
    QCOMPARE(errorsOf(text).lines(), QStringList{"bridge.toml:12:11: bus.retries: must be a number 0 to 10"});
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
