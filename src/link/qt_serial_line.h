#pragma once

#include "link/serial_line.h"

#include <QSerialPort>

// The serial line over QSerialPort, blocking, without an event loop. A wait
// also ends when `wakeDescriptor` (when given, e.g. the stop signals' pipe)
// becomes readable.
class QtSerialLine final : public SerialLine {
public:
    explicit QtSerialLine(int wakeDescriptor = -1);

    OpenFailure open(const QString& devicePath, int baudRate) override;
    bool write(const QByteArray& bytes) override;
    QByteArray readAvailable() override;
    void clearInput() override;
    Wait waitForBytes(Clock::time_point deadline) override;
    QString errorText() const override;

private:
    bool failed() const;

    QSerialPort m_port;
    int m_wakeDescriptor;
};
