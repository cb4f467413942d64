#pragma once

#include "bridge/bridge_config.h"
#include "bridge/mqtt_messages.h"

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <set>
#include <thread>

struct mosquitto;
// What libmosquitto holds for the whole process, given back at its end.
void releaseMqttLibrary();

struct mosquitto_message;

// The bridge's MQTT connection: libmosquitto driven from the Qt event loop
// (a notifier on its socket, a timer for its keep-alive), so that the
// broker, the metrics endpoint and the pollers' readings share one thread
// and need no locks; only the start of each attempt, where the library
// looks the broker's name up, runs on a short-lived thread. It connects
// with the last will `willTopic` = "offline" (retained), and connects again
// after every loss, forever, waiting 0.5 s, then twice as long each time up
// to 30 s. Messages published while it is not connected are dropped: what
// others depend on is said again on connecting (connected()).
//
// A broker lets one connection have a client id: another client connecting
// with ours takes the session over, and MQTT 3.1.1 closes ours without a
// word. Connections the broker closes again and again soon after taking
// them are that (two bridges with one bridge_id, each taking the session
// from the other): the wait before the next try then keeps growing rather
// than starting again at 0.5 s on every connection, until one lasts a
// minute; takenOver() says it once.
class MqttConnection : public QObject {
    Q_OBJECT

public:
    MqttConnection(const MqttSettings& settings, const QString& willTopic, QObject* parent = nullptr);
    ~MqttConnection() override;

    void start();
    bool isConnected() const { return m_connected; }
    // The broker keeps closing our connections soon after taking them.
    bool isTakenOver() const { return m_closedSoonInARow >= kClosedSoonToTakeover; }
    const MqttSettings& settings() const { return m_settings; }

    // QoS 0 for readings, 1 for what is retained. The message's id, which
    // delivered() names once the broker has a QoS 1 message; -1 when not
    // connected (the message is dropped).
    int publish(const MqttMessage& message, int qos);
    void subscribe(const QString& topic);
    void unsubscribe(const QString& topic);

    // Publishes `last` (QoS 1) and disconnects cleanly, so that the broker
    // sends no will; finished() once the broker has it, or after `limit`.
    // Not connected, it only stops trying (once an attempt's name lookup
    // has ended).
    void finish(const MqttMessage& last, std::chrono::milliseconds limit);

signals:
    void connected();
    // Was connected: why it ended.
    void connectionLost(const QString& reason);
    // An attempt failed: why, and when the next one goes.
    void connectFailed(const QString& reason, std::chrono::milliseconds retryIn);
    // `retained`: kept by the broker from before, delivered at the subscription.
    void messageReceived(const QString& topic, const QByteArray& payload, bool retained);
    // libmosquitto would not publish to or subscribe to `topic`: said once a topic.
    void topicRefused(const QString& topic, const QString& reason);
    // The broker has the QoS 1 message publish() numbered so.
    void delivered(int messageId);
    void finished();
    // The broker closed `times` connections in a row soon after taking them:
    // another client, most likely another bridge, has our client id.
    void takenOver(int times);
    // A connection lasted after takenOver(): the client id is ours again.
    void takeoverEnded();

private:
    static void onConnect(mosquitto* client, void* self, int code);
    static void onMessage(mosquitto* client, void* self, const mosquitto_message* message);
    static void onPublish(mosquitto* client, void* self, int messageId);
    static void onLog(mosquitto* client, void* self, int level, const char* text);

    // Keeps the first refusal of a setting, with what it was.
    void setUp(int code, const QString& what);
    void refused(int code, const QString& topic);
    void connectNow();
    // The attempt's connect call returned `code` (and `error`, errno).
    void attemptStarted(int code, int error);
    void watchSocket();
    void stopWatching();
    // Lets libmosquitto read, write and keep the connection alive, then
    // looks at what became of the connection.
    void service(bool writable = false);
    // libmosquitto's read, write and keep-alive, once; its result code.
    int loopOnce();
    void lost(const QString& reason);
    void end();
    void updateWriteInterest();
    // While the attempt's TCP connection is being made: empty, or why it failed.
    QString socketFailure();
    // The reason, with what libmosquitto last logged as an error, if anything.
    QString withLibraryError(const QString& reason) const;

    static constexpr int kClosedSoonToTakeover = 2;

    MqttSettings m_settings;
    QByteArray m_willTopic;
    mosquitto* m_client = nullptr;
    QPointer<QSocketNotifier> m_readable;
    QPointer<QSocketNotifier> m_writable;
    QTimer m_keepAlive;
    QTimer m_retry;
    QTimer m_finishLimit;
    QTimer m_attemptLimit;
    QTimer m_settled;  // a connection that lasts this long was no takeover
    std::thread m_starting;  // the attempt's connect call, while it runs
    std::chrono::milliseconds m_backoff;
    bool m_connected = false;
    bool m_socketConnected = false;  // the TCP connection of the attempt is made
    bool m_finishing = false;
    bool m_ended = false;
    int m_finishMessageId = -1;
    int m_closedSoonInARow = 0;  // connections the broker closed before they settled
    QString m_refusal;       // the broker's answer to an attempt it refused
    QString m_libraryError;  // libmosquitto's last error (TLS, mostly)
    QString m_setupFailure;  // a setting libmosquitto refused: no attempt is made
    std::set<QString> m_refusedTopics;
    long m_certificateVerdict = 0;  // OpenSSL's X509_V_ERR_… on the broker's certificate, 0 when none
};
