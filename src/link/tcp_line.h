#pragma once

#include "link/serial_line.h"

#include <QHostAddress>
#include <QTcpSocket>

// A serial-to-Ethernet gateway's TCP connection as a line: the bytes written
// go to the gateway's serial side as they are, and what it hears comes back
// (RTU over TCP). Blocking, without an event loop, as QtSerialLine; a wait
// (the connection's too) also ends when `wakeDescriptor` becomes readable.
// The baud is the gateway's: open ignores it.
class TcpLine : public SerialLine {
public:
    explicit TcpLine(int wakeDescriptor = -1);

    // `name` is the gateway's, "rtu-over-tcp://HOST:PORT" or "tcp://HOST:PORT".
    OpenFailure open(const QString& name, const LineSettings& settings) override;
    void close() override { m_socket.abort(); }
    bool isOpen() const override { return m_socket.state() == QAbstractSocket::ConnectedState; }
    // The line's speed and frame are the gateway's.
    void applySettings(const LineSettings&) override {}
    bool write(const QByteArray& bytes) override;
    QByteArray readAvailable() override;
    QByteArray peekAvailable() override { return m_socket.peek(m_socket.bytesAvailable()); }
    void clearInput() override;
    // What was written has been handed to the system already.
    void clearOutput() override {}
    Wait waitForBytes(Clock::time_point deadline) override;
    QString errorText() const override;
    void setNotices(Notices notices) override { m_notices = std::move(notices); }
    bool hasBaudRate() const override { return false; }

    // What has arrived, the system's bytes included, without waiting.
    QByteArray takeEverything();

private:
    OpenFailure connectTo(const QHostAddress& address, quint16 port);
    // False once the gateway closed the connection or it broke; the reason
    // is kept for errorText.
    bool stillConnected();

    QTcpSocket m_socket;
    int m_wakeDescriptor;
    Notices m_notices;
    QString m_error;
};
