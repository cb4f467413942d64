#pragma once

#include "link/mbap_exchange.h"
#include "link/tcp_line.h"

#include <QList>

// A Modbus TCP gateway as a line for the RTU master: each RTU request
// written goes out in its MBAP header (the address as the unit id, the CRC
// dropped), and each answer to it comes back as the RTU frame it stands for.
// So one master, with its checks, timeouts and retries, drives both kinds of
// gateway and the serial line alike. What crosses the wire (the ADUs, and
// why any received was dropped) is told to the wire observer.
class ModbusTcpLine final : public BusLine {
public:
    explicit ModbusTcpLine(int wakeDescriptor = -1, GatewayLineOptions options = {});

    using BusLine::open;
    OpenFailure open(const QString& name, const LineSettings& settings) override;
    void close() override { m_connection.close(); }
    bool isOpen() const override { return m_connection.isOpen(); }
    void applySettings(const LineSettings&) override {}
    bool write(const QByteArray& bytes) override;
    QByteArray readAvailable() override;
    QByteArray peekAvailable() override;
    void clearInput() override;
    void clearOutput() override { m_connection.clearOutput(); }
    Wait waitForBytes(Clock::time_point deadline) override;
    QString errorText() const override { return m_connection.errorText(); }
    GatewayProblem gatewayProblem() const override { return m_connection.gatewayProblem(); }
    bool closedByPeer() const override { return m_connection.closedByPeer(); }
    // Bytes arrived is told once they make a whole answer.
    void setNotices(Notices notices) override;
    void setWireObserver(WireObserver observer) override { m_wireObserver = std::move(observer); }
    // The gateway checks a reply's CRC and passes on only one that holds.
    bool passesDamagedReplies() const override { return false; }
    bool hasBaudRate() const override { return false; }

private:
    // The answers taken from the connection so far, not yet read.
    QByteArray& framesSoFar();
    // Cuts the ADUs from bytes received; the answers are kept, the rest told as dropped.
    void take(const QByteArray& received);
    void tell(const WireEvent& event) const;

    TcpLine m_connection;
    MbapExchange m_exchange;
    quint64 m_framedConnection = 0;
    QByteArray m_frames;
    QList<WireEvent> m_answers;  // the ADUs of m_frames, told once read
    WireObserver m_wireObserver;
};
