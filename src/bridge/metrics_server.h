#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTimer>

#include <functional>
#include <list>

class QTcpSocket;

// The metrics endpoint: a small HTTP/1.x responder on the event loop, one
// request a connection. GET /metrics gets the text `body` gives at that
// moment; anything else 404. A request must arrive whole within a few
// seconds and in a few kilobytes, and only so many connections are kept at
// once, so that a stray or slow client neither stalls nor grows the bridge.
// Connections still waiting for their request give way to newer ones: one
// client keeps only a few of them, and when all places are taken the oldest
// waiting one goes, so that clients holding requests unfinished never keep
// the scraper out. When the process runs out of descriptors, accepting
// pauses for a moment instead of being retried at once.
class MetricsServer : public QObject {
    Q_OBJECT

public:
    explicit MetricsServer(std::function<QByteArray()> body, QObject* parent = nullptr);
    ~MetricsServer() override;

    // False with the system's reason when it cannot listen there.
    bool listen(const QHostAddress& address, quint16 port, QString& error);
    quint16 port() const { return m_server.serverPort(); }

private:
    struct Waiting {
        QTcpSocket* socket = nullptr;
        QHostAddress client;
    };

    void take();
    void serve(QTcpSocket* socket);
    void answer(QTcpSocket* socket);
    // Makes room for one more from `client`: false when every place is
    // taken by a connection already being answered.
    bool makeRoom(const QHostAddress& client);
    void stopWaiting(QTcpSocket* socket);
    void acceptFailed();

    QTcpServer m_server;
    QTimer m_acceptPause;
    std::function<QByteArray()> m_body;
    int m_open = 0;
    std::list<Waiting> m_waiting;  // oldest first
};
