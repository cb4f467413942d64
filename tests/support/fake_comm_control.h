#pragma once

#include "link/comm_control.h"

#include <QHash>
#include <QList>
#include <QStringList>

// A port with no device behind it: records what was written and how it was
// configured, and lets a test push bytes or raise events.
class FakeCommControl final : public CommControl {
    Q_OBJECT
public:
    // Port numbers that fail to open, and why.
    QHash<int, OpenFailure> failingPorts;
    // Who holds a failing port, when the system would tell.
    QHash<int, PortHolder> holders;

    void setCommPort(qint16 number) override
    {
        if (!m_open && number >= 1 && number <= 255)
            m_port = number;
    }
    qint16 CommPort() const override { return m_port; }
    bool setSettings(const QString& settings) override
    {
        m_settings = settings;
        return true;
    }
    QString Settings() const override { return m_settings; }
    void setPortOpen(bool open) override
    {
        if (!open) {
            m_open = false;
            return;
        }
        m_openFailure = failingPorts.value(m_port, OpenFailure::None);
        m_open = m_openFailure == OpenFailure::None;
        if (m_open)
            openedWith.append(QStringLiteral("COM%1:%2").arg(m_port).arg(m_settings));
    }
    bool PortOpen() const override { return m_open; }
    OpenFailure lastOpenFailure() const override { return m_openFailure; }
    std::optional<PortHolder> lastOpenHolder() const override
    {
        if (m_openFailure == OpenFailure::None || !holders.contains(m_port))
            return std::nullopt;
        return holders.value(m_port);
    }
    void setInputMode(int mode) override { inputMode = mode; }
    void setInputLen(int length) override { inputLen = length; }
    void setInBufferCount(int count) override
    {
        if (count == 0)
            m_buffer.clear();
    }
    int InBufferCount() const override { return int(m_buffer.size()); }
    void setOutBufferCount(int) override {}
    void setSThreshold(int) override {}
    void setRThreshold(int threshold) override { m_threshold = threshold; }
    int RThreshold() const override { return m_threshold; }
    void setOutput(const QByteArray& bytes) override
    {
        if (m_open)
            written.append(bytes);
    }
    QByteArray Input() override { return m_buffer; }
    int CommEvent() const override { return m_event; }

    // Bytes arriving from the device: a receive event once the threshold is reached.
    void receive(const QByteArray& bytes)
    {
        m_buffer += bytes;
        if (m_threshold > 0 && m_buffer.size() >= m_threshold)
            raise(kEventReceive);
    }
    void raise(int event)
    {
        m_event = event;
        emit OnComm();
    }
    // The device vanished: the port closes and an error event is raised.
    void vanish()
    {
        m_open = false;
        raise(kEventPortError);
    }

    QList<QByteArray> written;
    QStringList openedWith;
    int inputMode = 0;
    int inputLen = -1;

private:
    qint16 m_port = 1;
    QString m_settings = QStringLiteral("9600,N,8,1");
    bool m_open = false;
    OpenFailure m_openFailure = OpenFailure::None;
    QByteArray m_buffer;
    int m_threshold = 0;
    int m_event = 0;
};
