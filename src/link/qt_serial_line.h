#pragma once

#include "link/bus_line.h"

#include <QSerialPort>

// The serial line over QSerialPort. A master uses it blocking, without an
// event loop: a wait also ends when `wakeDescriptor` (when given, e.g. the
// stop signals' pipe) becomes readable. The window's facility sets notices
// and is told from the event loop instead.
class QtSerialLine final : public BusLine {
public:
    explicit QtSerialLine(int wakeDescriptor = -1);

    OpenFailure open(const QString& devicePath, const LineSettings& settings) override;
    void close() override;
    bool isOpen() const override;
    void applySettings(const LineSettings& settings) override;
    bool write(const QByteArray& bytes) override;
    QByteArray readAvailable() override;
    QByteArray peekAvailable() override;
    void clearInput() override;
    void clearOutput() override;
    Wait waitForBytes(Clock::time_point deadline) override;
    QString errorText() const override;
    void setNotices(Notices notices) override { m_notices = std::move(notices); }

private:
    bool failed() const;
    void onReadyRead();
    void onError(QSerialPort::SerialPortError error);

    QSerialPort m_port;
    int m_wakeDescriptor;
    Notices m_notices;
    bool m_opening = false;
};
