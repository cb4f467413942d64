#include "link/qt_serial_line.h"

#include "link/descriptor_wait.h"
#include "link/held_bytes.h"
#include "link/open_failure.h"
#include "link/port_naming.h"

#include <poll.h>

namespace {

QSerialPort::Parity parityOf(LineSettings::Parity parity)
{
    switch (parity) {
    case LineSettings::Parity::Even: return QSerialPort::EvenParity;
    case LineSettings::Parity::Odd: return QSerialPort::OddParity;
    case LineSettings::Parity::None: break;
    }
    return QSerialPort::NoParity;
}

}  // namespace

QtSerialLine::QtSerialLine(int wakeDescriptor)
    : m_wakeDescriptor(wakeDescriptor)
{
    QObject::connect(&m_port, &QSerialPort::readyRead, [this] { onReadyRead(); });
    QObject::connect(&m_port, &QSerialPort::errorOccurred, [this](QSerialPort::SerialPortError error) { onError(error); });
}

OpenFailure QtSerialLine::open(const QString& devicePath, const LineSettings& settings)
{
    // Opened again with new settings: the old ones end first.
    if (m_port.isOpen())
        m_port.close();
    // The lock file is named after the device itself, so that two names of
    // one device (a COMn link and its target) cannot both hold it.
    m_port.setPortName(resolvedDevicePath(devicePath));
    applySettings(settings);
    m_port.clearError();
    // The caller learns of a failed open from what this returns; it is no
    // failure of an open line.
    m_opening = true;
    const bool opened = m_port.open(QIODevice::ReadWrite);
    m_opening = false;
    return opened ? OpenFailure::None : openFailureOf(m_port.error(), devicePath);
}

void QtSerialLine::close()
{
    m_port.close();
}

bool QtSerialLine::isOpen() const
{
    return m_port.isOpen();
}

void QtSerialLine::applySettings(const LineSettings& settings)
{
    m_port.setBaudRate(settings.baudRate);
    m_port.setParity(parityOf(settings.parity));
    m_port.setDataBits(static_cast<QSerialPort::DataBits>(settings.dataBits));
    m_port.setStopBits(settings.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
}

bool QtSerialLine::write(const QByteArray& bytes)
{
    if (!m_port.isOpen())
        return false;
    m_port.write(bytes);
    // Hands the bytes to the driver now rather than from an event loop.
    m_port.flush();
    // A user told by notices is on the event loop, which sends the rest;
    // waiting here would deliver notices in the middle of its own step.
    if (!m_notices.bytesArrived && m_port.bytesToWrite() > 0 && !m_port.waitForBytesWritten(1000)) {
        if (failed())
            return false;
        m_port.clearError();
    }
    return !failed();
}

QByteArray QtSerialLine::readAvailable()
{
    // Qt hands over its buffer's whole chunk (32 KB and more), which
    // whoever keeps the bytes (the window's traffic log) would keep too:
    // they leave in an array of their own size.
    QByteArray bytes = m_port.readAll();
    bytes.squeeze();
    return bytes;
}

QByteArray QtSerialLine::peekAvailable()
{
    return m_port.peek(m_port.bytesAvailable());
}

void QtSerialLine::clearInput()
{
    // clear() drops the bytes still waiting in the driver; skipping makes
    // sure none that Qt has already read are left either.
    if (!m_port.isOpen())
        return;
    m_port.clear(QSerialPort::Input);
    if (m_port.bytesAvailable() > 0)
        m_port.skip(m_port.bytesAvailable());
}

void QtSerialLine::clearOutput()
{
    if (m_port.isOpen())
        m_port.clear(QSerialPort::Output);
}

BusLine::Wait QtSerialLine::waitForBytes(Clock::time_point deadline)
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

void QtSerialLine::onReadyRead()
{
    if (!m_notices.bytesArrived)
        return;
    dropOldestBeyondHeld(m_port);
    m_notices.bytesArrived();
}

void QtSerialLine::onError(QSerialPort::SerialPortError error)
{
    if (m_opening || !m_notices.failed || error == QSerialPort::NoError || error == QSerialPort::TimeoutError
        || error == QSerialPort::NotOpenError)
        return;
    // The device has gone: unplugged (a resource error), or the other end of
    // a pseudo-terminal closed, which reads as end of file and so comes back
    // as a read error.
    m_notices.failed(error == QSerialPort::ResourceError || error == QSerialPort::ReadError);
}
