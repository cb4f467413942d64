#include "link/qt_serial_line.h"

#include "link/descriptor_wait.h"
#include "link/open_failure.h"
#include "link/port_naming.h"

#include <poll.h>

QtSerialLine::QtSerialLine(int wakeDescriptor)
    : m_wakeDescriptor(wakeDescriptor)
{
}

OpenFailure QtSerialLine::open(const QString& devicePath, int baudRate)
{
    // The lock file is named after the device itself, so that two names of
    // one device (a COMn link and its target) cannot both hold it.
    m_port.setPortName(resolvedDevicePath(devicePath));
    m_port.setBaudRate(baudRate);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port.open(QIODevice::ReadWrite))
        return openFailureOf(m_port.error(), devicePath);
    clearInput();
    return OpenFailure::None;
}

bool QtSerialLine::write(const QByteArray& bytes)
{
    m_port.write(bytes);
    // Hands the bytes to the driver now rather than from an event loop.
    m_port.flush();
    if (m_port.bytesToWrite() > 0 && !m_port.waitForBytesWritten(1000)) {
        if (failed())
            return false;
        m_port.clearError();
    }
    return !failed();
}

QByteArray QtSerialLine::readAvailable()
{
    return m_port.readAll();
}

void QtSerialLine::clearInput()
{
    m_port.clear(QSerialPort::Input);
    if (m_port.bytesAvailable() > 0)
        m_port.skip(m_port.bytesAvailable());
}

SerialLine::Wait QtSerialLine::waitForBytes(Clock::time_point deadline)
{
    while (m_port.bytesAvailable() == 0) {
        const int left = millisecondsLeft(deadline);
        if (left <= 0)
            return Wait::DeadlinePassed;
        if (m_wakeDescriptor >= 0) {
            // The port's descriptor and the wake-up together; Qt then reads
            // what the port has.
            switch (waitForDescriptor(int(m_port.handle()), POLLIN, m_wakeDescriptor, deadline)) {
            case DescriptorWait::Ready: break;
            case DescriptorWait::DeadlinePassed: return Wait::DeadlinePassed;
            case DescriptorWait::Woken: return Wait::Stopped;
            case DescriptorWait::Failed: return Wait::LineFailed;
            }
        }
        if (!m_port.waitForReadyRead(m_wakeDescriptor >= 0 ? 0 : left)) {
            if (failed())
                return Wait::LineFailed;
            m_port.clearError();
        }
    }
    return Wait::BytesArrived;
}

QString QtSerialLine::errorText() const
{
    return m_port.errorString();
}

bool QtSerialLine::failed() const
{
    return m_port.error() != QSerialPort::NoError && m_port.error() != QSerialPort::TimeoutError;
}
