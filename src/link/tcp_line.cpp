#include "link/tcp_line.h"

#include "link/descriptor_wait.h"
#include "link/held_bytes.h"

#include <unistd.h>

TcpLine::TcpLine(int wakeDescriptor, Options options)
    : m_options(std::move(options))
    , m_wakeDescriptor(wakeDescriptor)
{
    QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] {
        if (!m_notices.bytesArrived)
            return;
        dropOldestBeyondHeld(m_socket);
        m_notices.bytesArrived();
    });
    QObject::connect(&m_socket, &QTcpSocket::errorOccurred, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::SocketTimeoutError)
            return;
        m_error = m_socket.errorString();
        // The line stays open: the next write connects again, at once.
        m_reconnect.reset();
        if (m_notices.failed)
            m_notices.failed(false);
    });
    m_stepTimer.setSingleShot(true);
    QObject::connect(&m_stepTimer, &QTimer::timeout, [this] { stepConnector(); });
}

TcpLine::~TcpLine()
{
    close();
}

OpenFailure TcpLine::open(const QString& name, const LineSettings&)
{
    close();
    m_problem = {};
    m_error.clear();
    m_closedByPeer = false;
    m_reconnect.reset();
    m_gateway = gatewayAddress(name);
    if (!m_gateway) {
        m_problem.reason = GatewayProblem::Reason::NotAGatewayAddress;
        m_problem.name = name;
        return openFailureOf(m_problem);
    }
    if (drivenByNotices()) {
        m_open = true;
        startConnecting();
        return OpenFailure::None;
    }

    GatewayConnector connector(*m_gateway, m_options.lookup, m_options.connectLimit);
    while (connector.state() == GatewayConnector::State::Working) {
        std::vector<pollfd> watched = connector.watched();
        if (waitForDescriptors(watched, m_wakeDescriptor, connector.nextStep()) == DescriptorWait::Woken)
            connector.stop();
        else
            connector.advance();
    }
    if (connector.state() == GatewayConnector::State::Failed) {
        m_problem = connector.problem();
        return openFailureOf(m_problem);
    }
    adopt(connector.takeSocket());
    m_open = true;
    return OpenFailure::None;
}

void TcpLine::close()
{
    m_open = false;
    m_connector.reset();
    m_notifiers.clear();
    m_stepTimer.stop();
    m_held.clear();
    m_socket.abort();
}

void TcpLine::adopt(int socket)
{
    // Qt takes the connection made here rather than making it: its blocking
    // connect cannot be cut short, and it tries one address at a time.
    m_socket.abort();
    if (!m_socket.setSocketDescriptor(socket)) {
        ::close(socket);
        m_error = m_socket.errorString();
        return;
    }
    // Each request leaves at once rather than waiting to be joined by more bytes.
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Blocking, each wait reads no more than this (a gateway that floods
    // fills it, the system holds the rest, and the reader sees the flood);
    // a user told by notices is read from the event loop, which a full
    // buffer would stop.
    m_socket.setReadBufferSize(drivenByNotices() ? 0 : kMostBytesHeld);
    ++m_connectionCount;
}

bool TcpLine::write(const QByteArray& bytes)
{
    if (!m_open)
        return false;
    if (drivenByNotices()) {
        if (m_socket.state() != QAbstractSocket::ConnectedState) {
            // A user driven by notices writes a request once the one before
            // has been answered or given up on: only the last one waits.
            m_held = bytes;
            if (!m_connector && m_reconnect.due(ReopenBackoff::Clock::now())) {
                startConnecting();
            } else if (!m_connector) {
                // The gateway failed a moment ago and is not asked again
                // before its backoff runs out: the request fails as that
                // attempt did, told from the event loop.
                m_held.clear();
                QTimer::singleShot(0, &m_socket, [this, failure = openFailureOf(m_problem)] {
                    if (m_notices.connectEnded)
                        m_notices.connectEnded(failure);
                });
            }
            return true;
        }
        // The event loop sends what the system does not take now.
        m_socket.write(bytes);
        m_socket.flush();
        return true;
    }
    if (!stillConnected())
        return false;
    m_socket.write(bytes);
    m_socket.flush();
    if (m_socket.bytesToWrite() > 0)
        m_socket.waitForBytesWritten(1000);
    return stillConnected();
}

QByteArray TcpLine::readAvailable()
{
    // Between connections there is nothing to read (and Qt would warn).
    // The bytes leave in an array of their own size, as the serial line's.
    if (!m_socket.isOpen())
        return {};
    QByteArray bytes = m_socket.readAll();
    bytes.squeeze();
    return bytes;
}

void TcpLine::clearInput()
{
    takeEverything();
}

QByteArray TcpLine::takeEverything()
{
    // Blocking, what the system holds for the socket too, not only what Qt
    // has read; waiting for it would deliver notices.
    if (!drivenByNotices() && m_socket.state() == QAbstractSocket::ConnectedState)
        m_socket.waitForReadyRead(0);
    return readAvailable();
}

BusLine::Wait TcpLine::waitForBytes(Clock::time_point deadline)
{
    while (m_socket.bytesAvailable() == 0) {
        if (!stillConnected())
            return Wait::LineFailed;
        switch (waitForDescriptor(int(m_socket.socketDescriptor()), POLLIN, m_wakeDescriptor, deadline)) {
        case DescriptorWait::Ready: break;
        case DescriptorWait::DeadlinePassed: return Wait::DeadlinePassed;
        case DescriptorWait::Woken: return Wait::Stopped;
        case DescriptorWait::Failed: return Wait::LineFailed;
        }
        // Qt reads what arrived, or learns that the gateway closed the connection.
        m_socket.waitForReadyRead(0);
    }
    return Wait::BytesArrived;
}

bool TcpLine::stillConnected()
{
    if (m_socket.state() == QAbstractSocket::ConnectedState)
        return true;
    if (m_error.isEmpty())
        m_error = m_socket.errorString();
    // Qt says so of an end of the stream, and of a connection reset.
    m_closedByPeer = m_socket.error() == QAbstractSocket::RemoteHostClosedError;
    return false;
}

void TcpLine::startConnecting()
{
    m_socket.abort();
    m_problem = {};
    ++m_connectAttempts;
    m_connector = std::make_unique<GatewayConnector>(*m_gateway, m_options.lookup, m_options.connectLimit);
    // Even an answer that is there at once is told from the event loop.
    scheduleStep();
}

void TcpLine::scheduleStep()
{
    m_stepTimer.start(0);
}

void TcpLine::stepConnector()
{
    if (!m_connector)
        return;
    m_connector->advance();
    if (m_connector->state() != GatewayConnector::State::Working) {
        finishConnecting();
        return;
    }
    // Watched afresh at each step: the descriptors change as attempts start
    // and end. A notifier only schedules the step, so that none is deleted
    // while it tells.
    m_notifiers.clear();
    for (const pollfd& entry : m_connector->watched()) {
        const auto type = entry.events == POLLIN ? QSocketNotifier::Read : QSocketNotifier::Write;
        auto notifier = std::make_unique<QSocketNotifier>(entry.fd, type);
        QSocketNotifier* raw = notifier.get();
        QObject::connect(raw, &QSocketNotifier::activated, [this, raw] {
            raw->setEnabled(false);
            scheduleStep();
        });
        m_notifiers.push_back(std::move(notifier));
    }
    m_stepTimer.start(millisecondsLeft(m_connector->nextStep()));
}

void TcpLine::finishConnecting()
{
    m_notifiers.clear();
    m_stepTimer.stop();
    const std::unique_ptr<GatewayConnector> connector = std::move(m_connector);
    OpenFailure failure = OpenFailure::None;
    if (connector->state() == GatewayConnector::State::Connected) {
        m_reconnect.reset();
        m_error.clear();
        adopt(connector->takeSocket());
        if (!m_held.isEmpty()) {
            m_socket.write(std::exchange(m_held, {}));
            m_socket.flush();
        }
    } else {
        m_problem = connector->problem();
        m_reconnect.failed(ReopenBackoff::Clock::now());
        m_held.clear();
        failure = openFailureOf(m_problem);
    }
    if (m_notices.connectEnded)
        m_notices.connectEnded(failure);
}
