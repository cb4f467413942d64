#pragma once

// What the bridge's tests run it against: a real broker (mosquitto) and a
// watcher of everything published to it (mosquitto_sub), the bridge itself
// as a child process, and a stand-in gateway between the bridge and the
// virtual sensor that can silence one sensor or go away. Each lives in a
// temporary folder on free loopback ports and is stopped when it goes.
#include "support/virtual_sensor_process.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <set>
#include <vector>

// Waits, running the event loop, until `condition` holds or `ms` pass.
inline bool waitUntil(const std::function<bool()>& condition, int ms = 15000)
{
    const QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

// A loopback port that was free a moment ago.
inline quint16 freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

inline void writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text);
}

// A child whose output lines are kept as they come.
class ChildLines {
public:
    ChildLines()
    {
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] { take(process.readAllStandardOutput(), m_outPart, out); });
        QObject::connect(&process, &QProcess::readyReadStandardError, [this] { take(process.readAllStandardError(), m_errPart, err); });
    }
    ~ChildLines() { stop(); }
    ChildLines(const ChildLines&) = delete;
    ChildLines& operator=(const ChildLines&) = delete;

    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(5000);
    }
    bool waitForLine(QStringList& lines, const QRegularExpression& pattern, int ms = 15000) const
    {
        return waitUntil([&] { return !lines.filter(pattern).isEmpty(); }, ms);
    }

    QProcess process;
    QStringList out;
    QStringList err;

private:
    static void take(const QByteArray& bytes, QByteArray& part, QStringList& lines)
    {
        part += bytes;
        qsizetype end;
        while ((end = part.indexOf('\n')) >= 0) {
            lines << QString::fromUtf8(part.left(end));
            part.remove(0, end + 1);
        }
    }
    QByteArray m_outPart;
    QByteArray m_errPart;
};

// A certificate authority of the test's own and a broker's certificate
// from it, for 127.0.0.1, made with openssl.
class TestAuthority {
public:
    // openssl with `arguments`, in the authority's folder.
    bool openssl(const QStringList& arguments) const
    {
        QProcess openssl;
        openssl.setWorkingDirectory(m_folder.path());
        openssl.start(QStringLiteral("openssl"), arguments);
        return openssl.waitForFinished(20000) && openssl.exitCode() == 0;
    }
    bool make()
    {
        const auto run = [this](const QStringList& arguments) { return openssl(arguments); };
        const QStringList key{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes"};
        writeFile(m_folder.filePath("names"), "subjectAltName=IP:127.0.0.1\n");
        const bool made =
            run(QStringList{"req", "-x509"} + key + QStringList{"-keyout", "ca.key", "-out", "ca.crt", "-days", "2", "-subj", "/CN=test authority"})
            && run(QStringList{"req"} + key + QStringList{"-keyout", "broker.key", "-out", "broker.csr", "-subj", "/CN=127.0.0.1"})
            && run({"x509", "-req", "-in", "broker.csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial", "-out",
                    "broker.crt", "-days", "2", "-extfile", "names"});
        // Read by the broker after it left root for its own user.
        QFile::setPermissions(m_folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                   | QFileDevice::ExeOther);
        QFile::setPermissions(m_folder.filePath("broker.key"), QFileDevice::ReadOwner | QFileDevice::ReadOther);
        return made;
    }
    QString file(const QString& name) const { return m_folder.filePath(name); }
    // The broker's listener settings for TLS, with the broker's certificate
    // or another one for its key.
    QByteArray listenerSettings(const QString& certificate = QStringLiteral("broker.crt")) const
    {
        return QStringLiteral("cafile %1\ncertfile %2\nkeyfile %3\n")
            .arg(file("ca.crt"), file(certificate), file("broker.key"))
            .toUtf8();
    }

private:
    QTemporaryDir m_folder;
};

// mosquitto on a free loopback port, without persistence: a restart forgets
// every retained message, as many small brokers do.
class Broker {
public:
    // `more` adds to the listener's settings (TLS).
    bool start(quint16 port = 0, const QByteArray& more = {})
    {
        m_port = port ? port : freePort();
        const QString config = m_folder.filePath(QStringLiteral("mosquitto.conf"));
        writeFile(config, QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\npersistence false\n"
                                         "log_dest stderr\nlog_type error\nlog_type warning\nlog_type notice\n"
                                         "log_type information\n")
                                  .arg(m_port)
                                  .toUtf8()
                              + more);
        m_child = std::make_unique<ChildLines>();
        m_child->process.start(QStringLiteral("mosquitto"), {"-c", config});
        return m_child->waitForLine(m_child->err, QRegularExpression(QStringLiteral(" running$")), 10000);
    }
    void stop() { m_child.reset(); }
    quint16 port() const { return m_port; }

    // Publishes one message with mosquitto_pub, and waits until it went.
    bool publish(const QString& topic, const QByteArray& payload, const QStringList& more = {}) const
    {
        QProcess pub;
        pub.start(QStringLiteral("mosquitto_pub"), QStringList{"-h", "127.0.0.1", "-p", QString::number(m_port), "-q", "1",
                                                               "-t", topic, "-m", QString::fromUtf8(payload)}
                                                       + more);
        return pub.waitForFinished(10000) && pub.exitCode() == 0;
    }
    bool publishRetained(const QString& topic, const QByteArray& payload) const { return publish(topic, payload, {"-r"}); }

private:
    QTemporaryDir m_folder;
    quint16 m_port = 0;
    std::unique_ptr<ChildLines> m_child;
};

// Everything published to the broker, as mosquitto_sub prints it: whether
// it came as a retained message, its topic and its payload.
class MqttWatcher {
public:
    struct Message {
        bool retained = false;
        QString topic;
        QByteArray payload;
    };

    // Subscribed once a message of its own has come back through the broker.
    bool start(const Broker& broker)
    {
        m_broker = &broker;
        m_child.process.start(QStringLiteral("mosquitto_sub"),
                              {"-h", "127.0.0.1", "-p", QString::number(broker.port()), "-t", "#", "-F", "%r %t %p"});
        const QString marker = QStringLiteral("test/watcher/%1").arg(quintptr(this));
        return waitUntil([&] {
            broker.publish(marker, "here");
            return waitUntil([&] { return count(marker) > 0; }, 500);
        });
    }

    std::vector<Message> messages() const
    {
        std::vector<Message> all;
        for (const QString& line : m_child.out) {
            const QStringList parts = line.split(QLatin1Char(' '));
            if (parts.size() >= 2)
                all.push_back({parts[0] == QLatin1String("1"), parts[1], line.section(QLatin1Char(' '), 2).toUtf8()});
        }
        return all;
    }
    std::vector<Message> on(const QString& topic) const
    {
        std::vector<Message> found;
        for (const Message& m : messages()) {
            if (m.topic == topic)
                found.push_back(m);
        }
        return found;
    }
    int count(const QString& topic) const { return int(on(topic).size()); }
    // The last payload on the topic; empty when none came.
    QByteArray last(const QString& topic) const
    {
        const std::vector<Message> found = on(topic);
        return found.empty() ? QByteArray() : found.back().payload;
    }
    bool waitFor(const QString& topic, const QByteArray& payload, int ms = 15000) const
    {
        return waitUntil([&] { return count(topic) > 0 && last(topic) == payload; }, ms);
    }
    bool waitForAny(const QString& topic, int ms = 15000) const
    {
        return waitUntil([&] { return count(topic) > 0; }, ms);
    }
    // Waits for `more` messages on the topic beyond those already there.
    bool waitForMore(const QString& topic, int more = 1, int ms = 15000) const
    {
        const int before = count(topic);
        return waitUntil([&] { return count(topic) >= before + more; }, ms);
    }
    void forget() { m_child.out.clear(); }

private:
    const Broker* m_broker = nullptr;
    ChildLines m_child;
};

// tv4182e-bridge with a configuration file of the test's.
class BridgeProcess {
public:
    explicit BridgeProcess(const QByteArray& config)
    {
        m_config = m_folder.filePath(QStringLiteral("bridge.toml"));
        writeFile(m_config, config);
    }
    QString configPath() const { return m_config; }
    void rewrite(const QByteArray& config) const { writeFile(m_config, config); }

    void start(const QStringList& more = {})
    {
        m_child.process.start(QStringLiteral(TV4182E_BRIDGE_PATH), QStringList{"--config", m_config} + more);
        m_child.process.waitForStarted(10000);
    }
    bool waitForLog(const QString& pattern, int ms = 15000)
    {
        return m_child.waitForLine(m_child.err, QRegularExpression(pattern), ms);
    }
    // How many log lines match, so far.
    int logged(const QString& pattern) const { return int(m_child.err.filter(QRegularExpression(pattern)).size()); }
    QStringList log() const { return m_child.err; }
    QStringList out() const { return m_child.out; }
    void signal(int number) const { ::kill(pid_t(m_child.process.processId()), number); }
    bool waitForFinished(int ms = 10000) { return m_child.process.waitForFinished(ms); }
    QProcess& process() { return m_child.process; }

private:
    QTemporaryDir m_folder;
    QString m_config;
    ChildLines m_child;
};

// A serial-to-Ethernet gateway's stand-in in front of the virtual sensor's
// Modbus TCP front end: it passes requests and replies on, and can leave a
// sensor's requests unanswered (a silent sensor) or go away altogether (a
// gateway restarting), then listen again on the same port.
class GatewayProxy : public QObject {
public:
    explicit GatewayProxy(quint16 gatewayPort)
        : m_gatewayPort(gatewayPort)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] { take(); });
    }
    bool listen(quint16 port = 0) { return m_server.listen(QHostAddress::LocalHost, port); }
    quint16 port() const { return m_server.serverPort(); }
    QString address() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(port()); }

    // Gone: no connection taken, the one there dropped.
    void goAway()
    {
        m_server.close();
        if (m_client)
            m_client->abort();
    }
    void silence(int unit, bool silent)
    {
        if (silent)
            m_silent.insert(unit);
        else
            m_silent.erase(unit);
    }

private:
    void take()
    {
        while (QTcpSocket* client = m_server.nextPendingConnection()) {
            if (m_client)
                m_client->abort();
            m_client = client;
            auto* gateway = new QTcpSocket(client);
            auto* pending = new QByteArray;
            connect(client, &QObject::destroyed, [pending] { delete pending; });
            connect(client, &QTcpSocket::readyRead, gateway, [this, client, gateway, pending] {
                *pending += client->readAll();
                // Whole request ADUs only: 6 bytes of header, its length, the unit id first after it.
                while (pending->size() >= 6) {
                    const int length = (quint8(pending->at(4)) << 8) | quint8(pending->at(5));
                    if (pending->size() < 6 + length)
                        break;
                    const QByteArray adu = pending->left(6 + length);
                    pending->remove(0, 6 + length);
                    if (!m_silent.contains(quint8(adu.at(6))))
                        gateway->write(adu);
                }
            });
            connect(gateway, &QTcpSocket::readyRead, client, [client, gateway] { client->write(gateway->readAll()); });
            connect(gateway, &QTcpSocket::disconnected, client, &QTcpSocket::abort);
            connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            gateway->connectToHost(QHostAddress::LocalHost, m_gatewayPort);
        }
    }

    QTcpServer m_server;
    quint16 m_gatewayPort;
    QPointer<QTcpSocket> m_client;
    std::set<int> m_silent;
};

// Empty when promtool finds the exposition text good, else what it says.
inline QString promtoolFaults(const QByteArray& text)
{
    QProcess promtool;
    promtool.setProcessChannelMode(QProcess::MergedChannels);
    promtool.start(QStringLiteral("promtool"), {"check", "metrics"});
    promtool.write(text);
    promtool.closeWriteChannel();
    if (!promtool.waitForFinished(20000))
        return QStringLiteral("promtool did not finish");
    const QString said = QString::fromUtf8(promtool.readAll());
    if (promtool.exitStatus() == QProcess::NormalExit && promtool.exitCode() == 0)
        return {};
    return said.isEmpty() ? QStringLiteral("promtool exited with %1").arg(promtool.exitCode()) : said;
}

// One GET over HTTP/1.0 and its whole answer, or empty. A scrape answered
// goes through `promtool check metrics` too: one it finds fault with fails
// the test, and comes back empty.
inline QByteArray httpGet(quint16 port, const QByteArray& path)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return {};
    socket.write("GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray answer;
    while (socket.waitForReadyRead(5000))
        answer += socket.readAll();
    answer += socket.readAll();
    const qsizetype body = answer.indexOf("\r\n\r\n");
    if (path.startsWith("/metrics") && answer.startsWith("HTTP/1.1 200 ") && body >= 0) {
        const QString faults = promtoolFaults(answer.mid(body + 4));
        if (!faults.isEmpty()) {
            QTest::qFail(qPrintable(QStringLiteral("promtool check metrics: ") + faults), __FILE__, __LINE__);
            return {};
        }
    }
    return answer;
}
