#include "bridge/metrics_server.h"

#include "bridge/metrics_text.h"

#include <QTcpSocket>

#include <algorithm>

namespace {

using namespace std::chrono_literals;

constexpr qsizetype kLongestRequest = 8192;
constexpr auto kRequestLimit = 5s;
constexpr int kMostAtOnce = 16;
// A Prometheus server scrapes one request at a time; a few allow for more
// than one scraper behind one address (a NAT, two servers on one host).
constexpr int kMostWaitingFromOneClient = 4;
// Out of descriptors: the listening socket stays readable, and accepting at
// once again would only fail again.
constexpr auto kAcceptPause = 500ms;

QByteArray response(const QByteArray& status, const QByteArray& contentType, const QByteArray& body)
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: " + contentType + "\r\nContent-Length: "
           + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// The request line's method and target, from a request whose head is complete.
bool asksForMetrics(const QByteArray& head)
{
    const QList<QByteArray> words = head.left(head.indexOf('\n')).trimmed().split(' ');
    if (words.size() != 3 || words[0] != "GET" || !words[2].startsWith("HTTP/1."))
        return false;
    // A query, which Prometheus may add, asks for nothing else.
    return words[1] == "/metrics" || words[1].startsWith("/metrics?");
}

}  // namespace

MetricsServer::MetricsServer(std::function<QByteArray()> body, QObject* parent)
    : QObject(parent)
    , m_body(std::move(body))
{
    // Beyond the connections served, the system's queue holds a few more.
    m_server.setMaxPendingConnections(kMostAtOnce);
    connect(&m_server, &QTcpServer::newConnection, this, &MetricsServer::take);
    connect(&m_server, &QTcpServer::acceptError, this, &MetricsServer::acceptFailed);
    m_acceptPause.setSingleShot(true);
    connect(&m_acceptPause, &QTimer::timeout, &m_server, &QTcpServer::resumeAccepting);
}

MetricsServer::~MetricsServer()
{
    // The connections still open go with the server, and count nothing any more.
    for (QTcpSocket* socket : m_server.findChildren<QTcpSocket*>())
        socket->disconnect(this);
}

bool MetricsServer::listen(const QHostAddress& address, quint16 port, QString& error)
{
    if (m_server.listen(address, port))
        return true;
    error = m_server.errorString();
    return false;
}

void MetricsServer::acceptFailed()
{
    // QTcpServer stops accepting after an error other than a passing one;
    // none of them (out of descriptors, out of memory) lasts for ever.
    m_server.pauseAccepting();
    m_acceptPause.start(kAcceptPause);
}

void MetricsServer::take()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        if (!makeRoom(socket->peerAddress())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        serve(socket);
    }
}

bool MetricsServer::makeRoom(const QHostAddress& client)
{
    const auto fromClient = [&client](const Waiting& waiting) { return waiting.client == client; };
    auto oldest = m_waiting.end();
    if (std::count_if(m_waiting.begin(), m_waiting.end(), fromClient) >= kMostWaitingFromOneClient)
        oldest = std::find_if(m_waiting.begin(), m_waiting.end(), fromClient);
    else if (m_open >= kMostAtOnce)
        oldest = m_waiting.begin();
    else
        return true;
    if (oldest == m_waiting.end())
        return false;
    QTcpSocket* evicted = oldest->socket;
    m_waiting.erase(oldest);
    // Gone from the count at once; the object itself when the loop comes back.
    evicted->disconnect(this);
    --m_open;
    evicted->abort();
    evicted->deleteLater();
    return true;
}

void MetricsServer::stopWaiting(QTcpSocket* socket)
{
    m_waiting.remove_if([socket](const Waiting& waiting) { return waiting.socket == socket; });
}

void MetricsServer::serve(QTcpSocket* socket)
{
    ++m_open;
    m_waiting.push_back({socket, socket->peerAddress()});
    auto* limit = new QTimer(socket);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, socket, &QTcpSocket::abort);
    limit->start(kRequestLimit);
    connect(socket, &QObject::destroyed, this, [this, socket] {
        stopWaiting(socket);
        --m_open;
    });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
}

void MetricsServer::answer(QTcpSocket* socket)
{
    // The request stays in the socket until its head is whole.
    const QByteArray head = socket->peek(kLongestRequest + 1);
    const bool whole = head.contains("\r\n\r\n") || head.contains("\n\n");
    if (!whole && head.size() <= kLongestRequest)
        return;
    stopWaiting(socket);
    socket->readAll();
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    if (!whole)
        socket->write(response("431 Request Header Fields Too Large", "text/plain; charset=utf-8",
                               "the request is too long\n"));
    else if (asksForMetrics(head))
        socket->write(response("200 OK", kMetricsContentType, m_body()));
    else
        socket->write(response("404 Not Found", "text/plain; charset=utf-8", "the metrics are at /metrics\n"));
    socket->disconnectFromHost();
}
