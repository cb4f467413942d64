#include "link/qt_serial_line.h"

#include "link/open_failure.h"
#include "link/port_naming.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace {

int millisecondsLeft(SerialLine::Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SerialLine::Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

}  // namespace

QtSerialLine::QtSerialLine(int wakeDescriptor)
    : m_wakeDescriptor(wakeDescriptor)
{
}

CommControl::OpenFailure QtSerialLine::open(const QString& devicePath, int baudRate)
{
    // Opened again with new settings: the old ones end first.
    if (m_port.isOpen())
        m_port.close();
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
    return CommControl::OpenFailure::None;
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
            pollfd watched[2]{{int(m_port.handle()), POLLIN, 0}, {m_wakeDescriptor, POLLIN, 0}};
            if (::poll(watched, 2, left) < 0 && errno != EINTR)
                return Wait::LineFailed;
            if (watched[1].revents != 0)
                return Wait::Stopped;
            if (watched[0].revents == 0)
                continue;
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
