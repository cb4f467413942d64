#include "link/qt_comm_control.h"

#include "link/open_failure.h"
#include "link/port_naming.h"

#include <QStringList>

#include <optional>

namespace {

// A sender that stops reading must not make the buffer grow without end;
// past this size the oldest bytes give way to the newest.
constexpr qint64 kMostBytesBuffered = 64 * 1024;

struct LineSettings {
    qint32 baudRate = 0;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
};

// "9600,N,8,1": speed, parity N, E or O, 5 to 8 data bits, 1 or 2 stop bits.
std::optional<LineSettings> parseLineSettings(const QString& text)
{
    const QStringList fields = text.split(QLatin1Char(','));
    if (fields.size() != 4)
        return std::nullopt;

    LineSettings settings;
    bool ok = false;
    settings.baudRate = fields[0].toInt(&ok, 10);
    if (!ok || settings.baudRate <= 0)
        return std::nullopt;

    const QString parity = fields[1].toUpper();
    if (parity == QLatin1String("N"))
        settings.parity = QSerialPort::NoParity;
    else if (parity == QLatin1String("E"))
        settings.parity = QSerialPort::EvenParity;
    else if (parity == QLatin1String("O"))
        settings.parity = QSerialPort::OddParity;
    else
        return std::nullopt;

    const int dataBits = fields[2].toInt(&ok, 10);
    if (!ok || dataBits < 5 || dataBits > 8)
        return std::nullopt;
    settings.dataBits = static_cast<QSerialPort::DataBits>(dataBits);

    if (fields[3] == QLatin1String("1"))
        settings.stopBits = QSerialPort::OneStop;
    else if (fields[3] == QLatin1String("2"))
        settings.stopBits = QSerialPort::TwoStop;
    else
        return std::nullopt;
    return settings;
}

}  // namespace

QtCommControl::QtCommControl(PortLocator locator, QObject* parent)
    : CommControl(parent), m_locator(std::move(locator))
{
    connect(&m_port, &QSerialPort::readyRead, this, &QtCommControl::onReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &QtCommControl::onError);
}

QtCommControl::PortLocator QtCommControl::portDevicePathLocator()
{
    return [](int portNumber) { return portDevicePath(portNumber); };
}

void QtCommControl::setCommPort(qint16 number)
{
    if (number < 1 || number > 255 || m_port.isOpen())
        return;
    m_portNumber = number;
}

qint16 QtCommControl::CommPort() const
{
    return m_portNumber;
}

bool QtCommControl::setSettings(const QString& settings)
{
    const std::optional<LineSettings> parsed = parseLineSettings(settings);
    if (!parsed)
        return false;
    m_settings = settings;
    m_baudRate = parsed->baudRate;
    m_parity = parsed->parity;
    m_dataBits = parsed->dataBits;
    m_stopBits = parsed->stopBits;
    if (m_port.isOpen())
        applyLineSettings();
    return true;
}

QString QtCommControl::Settings() const
{
    return m_settings;
}

void QtCommControl::setPortOpen(bool open)
{
    if (open == m_port.isOpen())
        return;
    if (!open) {
        m_port.close();
        return;
    }

    const QString path = resolvedDevicePath(m_locator(m_portNumber));
    m_port.setPortName(path);
    applyLineSettings();
    m_port.clearError();
    // The caller learns of a failed open from PortOpen and lastOpenFailure;
    // it is not an event of an open port.
    m_opening = true;
    const bool opened = m_port.open(QIODevice::ReadWrite);
    m_opening = false;
    if (!opened) {
        m_openFailure = openFailureOf(m_port.error(), path);
        m_openHolder = m_openFailure == OpenFailure::Busy ? findPortHolder(path) : std::nullopt;
        return;
    }
    m_openFailure = OpenFailure::None;
    m_openHolder.reset();
    ++m_openCount;
}

bool QtCommControl::PortOpen() const
{
    return m_port.isOpen();
}

CommControl::OpenFailure QtCommControl::lastOpenFailure() const
{
    return m_openFailure;
}

std::optional<PortHolder> QtCommControl::lastOpenHolder() const
{
    return m_openHolder;
}

void QtCommControl::setInputMode(int)
{
    // Text and byte mode return the same bytes here; only byte mode is used.
}

void QtCommControl::setInputLen(int length)
{
    m_inputLen = qMax(0, length);
}

void QtCommControl::setInBufferCount(int count)
{
    // Only emptying the buffer has a meaning. clear() drops the bytes still
    // waiting in the driver; skipping makes sure none that Qt has already
    // read are left either.
    if (count != 0 || !m_port.isOpen())
        return;
    m_port.clear(QSerialPort::Input);
    m_port.skip(m_port.bytesAvailable());
}

int QtCommControl::InBufferCount() const
{
    return static_cast<int>(m_port.bytesAvailable());
}

void QtCommControl::setOutBufferCount(int count)
{
    if (count != 0 || !m_port.isOpen())
        return;
    m_port.clear(QSerialPort::Output);
}

void QtCommControl::setSThreshold(int)
{
    // Transmit events are never raised.
}

void QtCommControl::setRThreshold(int threshold)
{
    // Takes effect with the next bytes to arrive: bytes already buffered do
    // not raise an event on their own.
    m_rThreshold = qMax(0, threshold);
}

int QtCommControl::RThreshold() const
{
    return m_rThreshold;
}

void QtCommControl::setOutput(const QByteArray& bytes)
{
    if (!m_port.isOpen())
        return;
    m_port.write(bytes);
    // Hands the bytes to the driver now instead of after the next trip
    // through the event loop, so a polled request leaves on its tick.
    m_port.flush();
}

QByteArray QtCommControl::Input()
{
    // Reading leaves the bytes buffered: the caller empties the buffer itself.
    const qint64 available = m_port.bytesAvailable();
    return m_port.peek(m_inputLen > 0 ? qMin<qint64>(m_inputLen, available) : available);
}

int QtCommControl::CommEvent() const
{
    return m_commEvent;
}

void QtCommControl::onReadyRead()
{
    const qint64 excess = m_port.bytesAvailable() - kMostBytesBuffered;
    if (excess > 0)
        m_port.skip(excess);
    if (m_rThreshold > 0 && m_port.bytesAvailable() >= m_rThreshold)
        raise(kEventReceive);
}

void QtCommControl::onError(QSerialPort::SerialPortError error)
{
    if (m_opening || error == QSerialPort::NoError || error == QSerialPort::TimeoutError
        || error == QSerialPort::NotOpenError)
        return;
    // Qt reports errors from inside its own reading and writing, and from
    // inside our calls; the event goes out from the event loop instead, as
    // every other event does, and closing the port is safe there.
    const quint64 openCount = m_openCount;
    QMetaObject::invokeMethod(
        this, [this, error, openCount] { onPortError(error, openCount); }, Qt::QueuedConnection);
}

void QtCommControl::onPortError(QSerialPort::SerialPortError error, quint64 openCount)
{
    // An error of a port closed (and maybe reopened) since is of no interest.
    if (openCount != m_openCount || !m_port.isOpen())
        return;
    // The device has gone: unplugged (a resource error), or the other end of
    // a pseudo-terminal closed, which reads as end of file and so comes back
    // as a read error. Qt keeps watching a port that failed a read, so the
    // error would repeat without end; nothing more can be read until the port
    // is opened again.
    if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError)
        m_port.close();
    raise(kEventPortError);
}

void QtCommControl::applyLineSettings()
{
    m_port.setBaudRate(m_baudRate);
    m_port.setParity(m_parity);
    m_port.setDataBits(m_dataBits);
    m_port.setStopBits(m_stopBits);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
}

void QtCommControl::raise(int event)
{
    m_commEvent = event;
    emit OnComm();
}
