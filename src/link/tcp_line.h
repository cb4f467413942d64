#pragma once

#include "link/gateway_connector.h"
#include "link/reopen_backoff.h"
#include "link/bus_line.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

// How a line to a gateway makes its connection: within a time limit, the
// host's lookup included, through the system's resolver unless told otherwise.
struct GatewayLineOptions {
    // A gateway on the local network answers at once; one whose name or
    // addresses have not answered by then is taken for gone.
    std::chrono::milliseconds connectLimit = std::chrono::seconds{5};
    HostLookupStart lookup = startSystemHostLookup;
};

// A serial-to-Ethernet gateway's TCP connection as a line: the bytes written
// go to the gateway's serial side as they are, and what it hears comes back
// (RTU over TCP). The baud is the gateway's: open ignores it.
//
// Used blocking (a master, without an event loop), open makes the connection
// before it returns, within the connect limit (the host's lookup included),
// and any wait also ends when `wakeDescriptor` becomes readable. A
// connection lost fails the line until it is opened again.
//
// Driven by notices (the window's port facility), nothing waits: open
// returns at once and the connection is made in the background, told by
// connectEnded; a connection lost is a failure (`failed`), and the next
// write connects again. The line stays open until closed.
class TcpLine : public BusLine {
public:
    using Options = GatewayLineOptions;

    explicit TcpLine(int wakeDescriptor = -1, Options options = {});
    ~TcpLine() override;

    // `name` is the gateway's, "rtu-over-tcp://HOST:PORT" or "tcp://HOST:PORT".
    using BusLine::open;
    OpenFailure open(const QString& name, const LineSettings& settings) override;
    void close() override;
    bool isOpen() const override { return m_open; }
    // The line's speed and frame are the gateway's.
    void applySettings(const LineSettings&) override {}
    bool write(const QByteArray& bytes) override;
    QByteArray readAvailable() override;
    QByteArray peekAvailable() override
    {
        return m_socket.isOpen() ? m_socket.peek(m_socket.bytesAvailable()) : QByteArray();
    }
    void clearInput() override;
    // What waits for the connection to be made; what was written on a
    // connection has been handed to the system already.
    void clearOutput() override { m_held.clear(); }
    Wait waitForBytes(Clock::time_point deadline) override;
    QString errorText() const override { return m_error; }
    GatewayProblem gatewayProblem() const override { return m_problem; }
    bool closedByPeer() const override { return m_closedByPeer; }
    void setNotices(Notices notices) override { m_notices = std::move(notices); }
    bool hasBaudRate() const override { return false; }

    // What has arrived, without waiting while notices are set; blocking, the
    // bytes the system holds for the connection too.
    QByteArray takeEverything();
    // Counts the connections made, so that a user framing the stream knows
    // when a new one starts.
    quint64 connectionCount() const { return m_connectionCount; }
    // Connections tried, made or not.
    quint64 connectAttempts() const { return m_connectAttempts; }

private:
    bool drivenByNotices() const { return bool(m_notices.bytesArrived); }
    void adopt(int socket);
    // False once the gateway closed the connection or it broke; the reason
    // is kept for errorText.
    bool stillConnected();

    // The background connection, driven by the event loop.
    void startConnecting();
    void scheduleStep();
    void stepConnector();
    void finishConnecting();

    Options m_options;
    int m_wakeDescriptor;
    QTcpSocket m_socket;
    Notices m_notices;
    std::optional<GatewayAddress> m_gateway;
    bool m_open = false;
    QString m_error;
    bool m_closedByPeer = false;
    GatewayProblem m_problem;
    quint64 m_connectionCount = 0;
    quint64 m_connectAttempts = 0;
    // A user driven by notices connects again at a write; after a failed
    // attempt, not before the backoff allows.
    ReopenBackoff m_reconnect;

    std::unique_ptr<GatewayConnector> m_connector;
    QByteArray m_held;  // the request written while the connection is made
    std::vector<std::unique_ptr<QSocketNotifier>> m_notifiers;
    QTimer m_stepTimer;
};
