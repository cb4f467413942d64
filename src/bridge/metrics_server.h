#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

#include <functional>

// The metrics endpoint: a small HTTP/1.x responder on the event loop, one
// request a connection. GET /metrics gets the text `body` gives at that
// moment; anything else 404. A request must arrive whole within a few
// seconds and in a few kilobytes, and only so many connections are served
// at once, so that a stray or slow client neither stalls nor grows the bridge.
class MetricsServer : public QObject {
    Q_OBJECT

public:
    explicit MetricsServer(std::function<QByteArray()> body, QObject* parent = nullptr);
    ~MetricsServer() override;

    // False with the system's reason when it cannot listen there.
    bool listen(const QHostAddress& address, quint16 port, QString& error);
    quint16 port() const { return m_server.serverPort(); }

private:
    void take();

    QTcpServer m_server;
    std::function<QByteArray()> m_body;
    int m_open = 0;
};
