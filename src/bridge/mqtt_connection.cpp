#include "bridge/mqtt_connection.h"

#include "bridge/bridge_log.h"

#include <mosquitto.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <openssl/x509_vfy.h>

#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

using namespace std::chrono_literals;

constexpr auto kFirstBackoff = 500ms;
constexpr auto kLongestBackoff = 30s;
constexpr int kKeepAliveSeconds = 30;
// A broker that has not taken the connection by then is tried again: a
// connection that hangs half made never stops the bridge from trying.
constexpr auto kAttemptLimit = 10s;
// A connection the broker closes sooner than this after taking it counts
// towards a takeover. Longer than the longest wait: two bridges taking the
// session from each other never keep one this long.
constexpr auto kSettled = 2 * kLongestBackoff;
// Where Debian keeps the authorities every program trusts.
constexpr char kSystemAuthorities[] = "/etc/ssl/certs";

// libmosquitto's sentences end in a full stop; a log line goes on after them.
QString libraryText(int code)
{
    QString text = QString::fromUtf8(mosquitto_strerror(code));
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// The key's passphrase, were one asked: none. An encrypted key fails to
// load instead of stopping the service at a prompt on its terminal.
int noPassphrase(char*, int, int, void*)
{
    return 0;
}

// Why OpenSSL refused the broker's certificate, in words an administrator
// acts on; libmosquitto itself says only "certificate verify failed".
QString certificateVerdict(long verdict, const MqttSettings& settings)
{
    switch (verdict) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return QStringLiteral("the broker's certificate has expired");
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return QStringLiteral("the broker's certificate is not valid yet (is the clock right?)");
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return QStringLiteral("the broker's certificate is for another name, not %1").arg(settings.host);
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        return settings.caFile.isEmpty()
                   ? QStringLiteral("the broker's certificate is from an unknown authority (none of the system's)")
                   : QStringLiteral("the broker's certificate is from an unknown authority (not the one in %1)")
                         .arg(settings.caFile);
    default:
        return QStringLiteral("the broker's certificate was refused: %1")
            .arg(QString::fromUtf8(X509_verify_cert_error_string(verdict)));
    }
}

// Whether the certificate the broker showed names `host` (an address or a name).
bool certificateNames(const SSL* tls, const QString& host)
{
    const STACK_OF(X509)* chain = SSL_get_peer_cert_chain(tls);
    X509* certificate = chain && sk_X509_num(chain) > 0 ? sk_X509_value(chain, 0) : nullptr;
    if (!certificate)
        return true;
    const QByteArray name = host.toUtf8();
    return X509_check_ip_asc(certificate, name.constData(), 0) == 1
           || X509_check_host(certificate, name.constData(), std::size_t(name.size()), 0, nullptr) == 1;
}

QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

const char* orNull(const QByteArray& text)
{
    return text.isEmpty() ? nullptr : text.constData();
}

}  // namespace

void releaseMqttLibrary()
{
    mosquitto_lib_cleanup();
}

MqttConnection::MqttConnection(const MqttSettings& settings, const QString& willTopic, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_willTopic(utf8(willTopic))
    , m_backoff(kFirstBackoff)
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { mosquitto_lib_init(); });
    // Many bridges may share a broker: each its own client id. libmosquitto
    // refuses an id, a topic or a name it finds malformed; the connection
    // then never tries, and says why at each attempt, rather than go on
    // without its will or its user.
    const QString clientId = QStringLiteral("tv4182e-bridge-") + settings.bridgeId;
    m_client = mosquitto_new(utf8(clientId).constData(), true, this);
    if (!m_client) {
        m_setupFailure = QStringLiteral("libmosquitto refuses the client id %1: %2")
                             .arg(quoted(clientId), QString::fromLocal8Bit(std::strerror(errno)));
    } else {
        mosquitto_connect_callback_set(m_client, &MqttConnection::onConnect);
        mosquitto_message_callback_set(m_client, &MqttConnection::onMessage);
        mosquitto_publish_callback_set(m_client, &MqttConnection::onPublish);
        mosquitto_log_callback_set(m_client, &MqttConnection::onLog);
        setUp(mosquitto_will_set(m_client, m_willTopic.constData(), int(std::strlen(kOffline)), kOffline, 1, true),
              QStringLiteral("the last will's topic %1").arg(quoted(willTopic)));
        if (!settings.username.isEmpty())
            setUp(mosquitto_username_pw_set(m_client, utf8(settings.username).constData(),
                                            settings.password.isEmpty() ? nullptr : settings.password.constData()),
                  QStringLiteral("the username %1 or its password").arg(quoted(settings.username)));
        if (settings.tls) {
            const QByteArray ca = utf8(settings.caFile);
            setUp(mosquitto_tls_set(m_client, orNull(ca), ca.isEmpty() ? kSystemAuthorities : nullptr,
                                    orNull(utf8(settings.certFile)), orNull(utf8(settings.keyFile)), &noPassphrase),
                  QStringLiteral("the TLS files"));
        }
    }

    m_keepAlive.setInterval(1s);
    connect(&m_keepAlive, &QTimer::timeout, this, [this] { service(); });
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &MqttConnection::connectNow);
    m_attemptLimit.setSingleShot(true);
    connect(&m_attemptLimit, &QTimer::timeout, this, [this] {
        if (!m_connected)
            lost(QStringLiteral("no connection within %1 s").arg(std::chrono::seconds(kAttemptLimit).count()));
    });
    m_settled.setSingleShot(true);
    connect(&m_settled, &QTimer::timeout, this, [this] {
        const bool wasTakenOver = isTakenOver();
        m_closedSoonInARow = 0;
        m_backoff = kFirstBackoff;
        if (wasTakenOver)
            emit takeoverEnded();
    });
    m_finishLimit.setSingleShot(true);
    connect(&m_finishLimit, &QTimer::timeout, this, [this] {
        mosquitto_disconnect(m_client);
        end();
    });
}

void MqttConnection::setUp(int code, const QString& what)
{
    if (code != MOSQ_ERR_SUCCESS && m_setupFailure.isEmpty())
        m_setupFailure = QStringLiteral("libmosquitto refuses %1: %2").arg(what, libraryText(code));
}

MqttConnection::~MqttConnection()
{
    // Only when destroyed unfinished: an attempt's connect call holds the
    // client until its lookup ends, the name server's own timeout at most.
    if (m_starting.joinable())
        m_starting.join();
    stopWatching();
    if (m_client)
        mosquitto_destroy(m_client);
}

void MqttConnection::start()
{
    connectNow();
}

void MqttConnection::connectNow()
{
    if (m_finishing || m_starting.joinable())
        return;
    if (!m_setupFailure.isEmpty()) {
        lost(m_setupFailure);
        return;
    }
    m_refusal.clear();
    m_libraryError.clear();
    m_certificateVerdict = X509_V_OK;
    m_socketConnected = false;
    stopWatching();
    // libmosquitto looks the broker's name up inside its connect call, and a
    // name server may be slow or never answer: the call is made on a thread
    // of its own, and nothing here touches the client until it is back.
    const QByteArray host = utf8(m_settings.host);
    m_starting = std::thread([this, host, port = m_settings.port] {
        const int code = mosquitto_connect_async(m_client, host.constData(), port, kKeepAliveSeconds);
        const int error = errno;
        QMetaObject::invokeMethod(this, [this, code, error] { attemptStarted(code, error); }, Qt::QueuedConnection);
    });
}

void MqttConnection::attemptStarted(int code, int error)
{
    m_starting.join();
    if (m_finishing) {
        end();
        return;
    }
    if (code != MOSQ_ERR_SUCCESS) {
        // On loopback the TLS handshake may already have failed inside the
        // connect call: what the library logged about it goes with the code.
        lost(withLibraryError(code == MOSQ_ERR_ERRNO ? QString::fromLocal8Bit(std::strerror(error)) : libraryText(code)));
        return;
    }
    // The connection itself is made without waiting, watched from here on.
    m_attemptLimit.start(kAttemptLimit);
    watchSocket();
    service();
}

void MqttConnection::watchSocket()
{
    const int socket = mosquitto_socket(m_client);
    if (socket < 0)
        return;
    m_readable = new QSocketNotifier(socket, QSocketNotifier::Read, this);
    connect(m_readable, &QSocketNotifier::activated, this, &MqttConnection::service);
    m_writable = new QSocketNotifier(socket, QSocketNotifier::Write, this);
    connect(m_writable, &QSocketNotifier::activated, this, [this] { service(true); });
    m_keepAlive.start();
}

void MqttConnection::stopWatching()
{
    // Disabled at once: libmosquitto may already have closed the descriptor.
    for (QPointer<QSocketNotifier>* notifier : {&m_readable, &m_writable}) {
        if (*notifier) {
            (*notifier)->setEnabled(false);
            (*notifier)->deleteLater();
        }
        *notifier = nullptr;
    }
    m_keepAlive.stop();
}

QString MqttConnection::socketFailure()
{
    const int socket = mosquitto_socket(m_client);
    int error = 0;
    socklen_t length = sizeof error;
    if (socket >= 0 && ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error != 0)
        return QString::fromLocal8Bit(std::strerror(error));
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof peer;
    m_socketConnected = socket >= 0 && ::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0;
    return {};
}

void MqttConnection::service(bool writable)
{
    if (!m_readable)
        return;
    // libmosquitto does not look at a socket still connecting, and its TLS
    // handshake may already have met (and cleared) the error of a refused
    // connection: a socket that became writable unconnected has failed.
    if (!m_socketConnected) {
        QString failure = socketFailure();
        if (failure.isEmpty() && writable && !m_socketConnected)
            failure = QStringLiteral("the connection could not be made");
        if (!failure.isEmpty()) {
            lost(withLibraryError(failure));
            return;
        }
        if (!m_socketConnected)
            return;  // still connecting: the writable notifier says when it is done
    }
    const int code = loopOnce();
    const int error = errno;
    if (code == MOSQ_ERR_SUCCESS && mosquitto_socket(m_client) >= 0) {
        updateWriteInterest();
        return;
    }
    QString reason;
    const bool closedByBroker = m_refusal.isEmpty() && m_libraryError.isEmpty()
                                && (code == MOSQ_ERR_SUCCESS || code == MOSQ_ERR_CONN_LOST);
    if (!m_refusal.isEmpty())
        reason = m_refusal;
    else if (code == MOSQ_ERR_ERRNO)
        reason = QString::fromLocal8Bit(std::strerror(error));
    else if (code == MOSQ_ERR_SUCCESS)
        reason = QStringLiteral("the broker closed the connection");
    else
        reason = libraryText(code);
    if (m_connected && m_settled.isActive()) {
        if (closedByBroker && ++m_closedSoonInARow == kClosedSoonToTakeover)
            emit takenOver(m_closedSoonInARow);
        else if (!closedByBroker)
            m_closedSoonInARow = 0;
    }
    lost(withLibraryError(reason));
}

int MqttConnection::loopOnce()
{
    // One pass of libmosquitto's own loop, without the select() of
    // mosquitto_loop, which refuses a descriptor from 1024 up, and a bridge
    // of a few hundred buses has such: read what came (this also carries a
    // TLS handshake on), write what waits, keep the connection alive. A read
    // with nothing to read is no error.
    int code = mosquitto_loop_read(m_client, 1);
    if (code == MOSQ_ERR_SUCCESS && mosquitto_socket(m_client) >= 0 && mosquitto_want_write(m_client))
        code = mosquitto_loop_write(m_client, 1);
    if (code == MOSQ_ERR_SUCCESS && mosquitto_socket(m_client) >= 0)
        code = mosquitto_loop_misc(m_client);
    return code;
}

QString MqttConnection::withLibraryError(const QString& reason) const
{
    const QString said = m_certificateVerdict == X509_V_OK
                             ? reason
                             : QStringLiteral("%1: %2").arg(reason, certificateVerdict(m_certificateVerdict, m_settings));
    return m_libraryError.isEmpty() ? said : QStringLiteral("%1 (%2)").arg(said, m_libraryError);
}

void MqttConnection::updateWriteInterest()
{
    // Writable is also when a connection being made is made, or refused.
    if (m_writable)
        m_writable->setEnabled(!m_socketConnected || mosquitto_want_write(m_client));
}

void MqttConnection::lost(const QString& reason)
{
    m_settled.stop();
    stopWatching();
    m_attemptLimit.stop();
    if (m_finishing) {
        end();
        return;
    }
    const bool wasConnected = m_connected;
    m_connected = false;
    if (wasConnected)
        emit connectionLost(reason);
    else
        emit connectFailed(reason, m_backoff);
    m_retry.start(m_backoff);
    m_backoff = std::min<std::chrono::milliseconds>(m_backoff * 2, kLongestBackoff);
}

int MqttConnection::publish(const MqttMessage& message, int qos)
{
    if (!m_connected)
        return -1;
    int messageId = -1;
    const int code = mosquitto_publish(m_client, &messageId, utf8(message.topic).constData(), int(message.payload.size()),
                                       message.payload.constData(), qos, message.retain);
    refused(code, message.topic);
    if (code != MOSQ_ERR_SUCCESS)
        messageId = -1;
    updateWriteInterest();
    return messageId;
}

void MqttConnection::refused(int code, const QString& topic)
{
    // A topic libmosquitto will not take is said once, not at every reading.
    if (code == MOSQ_ERR_SUCCESS || code == MOSQ_ERR_NO_CONN || code == MOSQ_ERR_CONN_LOST
        || !m_refusedTopics.insert(topic).second)
        return;
    emit topicRefused(topic, libraryText(code));
}

void MqttConnection::subscribe(const QString& topic)
{
    if (!m_connected)
        return;
    refused(mosquitto_subscribe(m_client, nullptr, utf8(topic).constData(), 1), topic);
    updateWriteInterest();
}

void MqttConnection::unsubscribe(const QString& topic)
{
    if (!m_connected)
        return;
    mosquitto_unsubscribe(m_client, nullptr, utf8(topic).constData());
    updateWriteInterest();
}

void MqttConnection::finish(const MqttMessage& last, std::chrono::milliseconds limit)
{
    m_finishing = true;
    m_retry.stop();
    if (!m_connected) {
        // Said from the event loop, as when connected; after an attempt's
        // connect call, which holds the client, has come back.
        if (!m_starting.joinable())
            QTimer::singleShot(0, this, &MqttConnection::end);
        return;
    }
    if (mosquitto_publish(m_client, &m_finishMessageId, utf8(last.topic).constData(), int(last.payload.size()),
                          last.payload.constData(), 1, last.retain)
        != MOSQ_ERR_SUCCESS) {
        // Nothing to wait for: the broker sends the will.
        mosquitto_disconnect(m_client);
        QTimer::singleShot(0, this, &MqttConnection::end);
        return;
    }
    updateWriteInterest();
    m_finishLimit.start(limit);
}

void MqttConnection::end()
{
    if (m_ended)
        return;
    m_ended = true;
    m_finishLimit.stop();
    m_connected = false;
    stopWatching();
    emit finished();
}

void MqttConnection::onConnect(mosquitto*, void* self, int code)
{
    auto* connection = static_cast<MqttConnection*>(self);
    if (code != 0) {
        connection->m_refusal = QStringLiteral("the broker refused the connection: %1")
                                    .arg(QString::fromUtf8(mosquitto_connack_string(code)));
        return;
    }
    connection->m_connected = true;
    connection->m_attemptLimit.stop();
    // After a takeover the wait goes on growing until a connection settles.
    if (connection->m_closedSoonInARow == 0)
        connection->m_backoff = kFirstBackoff;
    connection->m_settled.start(kSettled);
    // Said from the event loop, outside libmosquitto's own call.
    QMetaObject::invokeMethod(connection, &MqttConnection::connected, Qt::QueuedConnection);
}

void MqttConnection::onMessage(mosquitto*, void* self, const mosquitto_message* message)
{
    auto* connection = static_cast<MqttConnection*>(self);
    const QString topic = QString::fromUtf8(message->topic);
    const QByteArray payload(static_cast<const char*>(message->payload), message->payloadlen);
    const bool retained = message->retain;
    QMetaObject::invokeMethod(
        connection, [connection, topic, payload, retained] { emit connection->messageReceived(topic, payload, retained); },
        Qt::QueuedConnection);
}

void MqttConnection::onPublish(mosquitto* client, void* self, int messageId)
{
    auto* connection = static_cast<MqttConnection*>(self);
    // The last message is the broker's: the clean goodbye may go.
    if (connection->m_finishing && messageId == connection->m_finishMessageId)
        mosquitto_disconnect(client);
    QMetaObject::invokeMethod(
        connection, [connection, messageId] { emit connection->delivered(messageId); }, Qt::QueuedConnection);
}

void MqttConnection::onLog(mosquitto* client, void* self, int level, const char* text)
{
    if (!(level & (MOSQ_LOG_ERR | MOSQ_LOG_WARNING)))
        return;
    auto* connection = static_cast<MqttConnection*>(self);
    connection->m_libraryError = QString::fromUtf8(text);
    // A TLS error is logged while the handshake's state is still there: the
    // verdict on the broker's certificate, if that was what failed.
    if (const auto* tls = static_cast<const SSL*>(mosquitto_ssl_get(client))) {
        long verdict = SSL_get_verify_result(tls);
        // libmosquitto checks the name itself, after OpenSSL found the
        // certificate good, and refuses it with no reason of its own.
        if (verdict == X509_V_ERR_UNSPECIFIED && !certificateNames(tls, connection->m_settings.host))
            verdict = X509_V_ERR_HOSTNAME_MISMATCH;
        if (verdict != X509_V_OK)
            connection->m_certificateVerdict = verdict;
    }
}
