#include "bridge/metrics_server.h"

#include "bridge/metrics_text.h"

#include <QTcpSocket>
#include <QTimer>

namespace {

using namespace std::chrono_literals;

constexpr qsizetype kLongestRequest = 8192;
constexpr auto kRequestLimit = 5s;
constexpr int kMostAtOnce = 16;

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

void MetricsServer::take()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        if (m_open >= kMostAtOnce) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_open;
        auto* limit = new QTimer(socket);
        limit->setSingleShot(true);
        connect(limit, &QTimer::timeout, socket, &QTcpSocket::abort);
        limit->start(kRequestLimit);
        connect(socket, &QObject::destroyed, this, [this] { --m_open; });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // The request stays in the socket until its head is whole.
            const QByteArray head = socket->peek(kLongestRequest + 1);
            const bool whole = head.contains("\r\n\r\n") || head.contains("\n\n");
            if (!whole && head.size() <= kLongestRequest)
                return;
            socket->readAll();
            disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
            if (!whole)
                socket->write(response("431 Request Header Fields Too Large", "text/plain; charset=utf-8",
                                       "the request is too long\n"));
            else if (asksForMetrics(head))
                socket->write(response("200 OK", kMetricsContentType, m_body()));
            else
                socket->write(response("404 Not Found", "text/plain; charset=utf-8", "the metrics are at /metrics\n"));
            socket->disconnectFromHost();
        });
    }
}
