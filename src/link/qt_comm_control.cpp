#include "link/qt_comm_control.h"

#include "link/gateway_address.h"
#include "link/held_bytes.h"
#include "link/port_naming.h"
#include "link/qt_serial_line.h"

#include <QStringList>

#include <optional>

namespace {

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
        settings.parity = LineSettings::Parity::None;
    else if (parity == QLatin1String("E"))
        settings.parity = LineSettings::Parity::Even;
    else if (parity == QLatin1String("O"))
        settings.parity = LineSettings::Parity::Odd;
    else
        return std::nullopt;

    settings.dataBits = fields[2].toInt(&ok, 10);
    if (!ok || settings.dataBits < 5 || settings.dataBits > 8)
        return std::nullopt;

    if (fields[3] == QLatin1String("1"))
        settings.stopBits = 1;
    else if (fields[3] == QLatin1String("2"))
        settings.stopBits = 2;
    else
        return std::nullopt;
    return settings;
}

}  // namespace

QtCommControl::QtCommControl(PortLocator locator, QObject* parent, std::unique_ptr<BusLine> serialLine,
                             GatewayLineMaker gatewayLines)
    : CommControl(parent)
    , m_locator(std::move(locator))
    , m_serialLine(serialLine ? std::move(serialLine) : std::make_unique<QtSerialLine>())
    , m_gatewayLines(std::move(gatewayLines))
    , m_line(m_serialLine.get())
{
    listenTo(*m_serialLine);
}

QtCommControl::PortLocator QtCommControl::portDevicePathLocator()
{
    return [](int portNumber) { return portDevicePath(portNumber); };
}

void QtCommControl::listenTo(BusLine& line)
{
    // A line no longer in use may still tell of its last moments; only the
    // line in use speaks for the port.
    BusLine* const told = &line;
    line.setNotices({[this, told] {
                         if (told == m_line)
                             onBytesArrived();
                     },
                     [this, told](bool deviceGone) {
                         if (told == m_line)
                             onLineFailed(deviceGone);
                     },
                     [this, told](OpenFailure failure) {
                         if (told == m_line)
                             onConnectEnded(failure);
                     }});
    line.setWireObserver([this, told](const WireEvent& event) {
        if (told == m_line)
            emit WireCrossed(event);
    });
}

void QtCommControl::setCommPort(qint16 number)
{
    if (number < 1 || number > 255 || m_line->isOpen())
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
    m_lineSettings = *parsed;
    if (m_line->isOpen())
        m_line->applySettings(m_lineSettings);
    return true;
}

QString QtCommControl::Settings() const
{
    return m_settings;
}

void QtCommControl::setPortOpen(bool open)
{
    if (open == m_line->isOpen())
        return;
    m_input.clear();
    m_connecting = false;
    if (!open) {
        m_line->close();
        return;
    }

    // The caller learns of a failed open from PortOpen and lastOpenFailure;
    // it is not an event of an open port.
    m_openHolder.reset();
    m_gatewayProblem.reset();
    const QString target = m_locator(m_portNumber);
    m_gatewayChosen = namesGateway(target);
    if (m_gatewayChosen)
        openGateway(target);
    else
        openSerialPort(target);
}

void QtCommControl::openSerialPort(const QString& target)
{
    m_line = m_serialLine.get();
    const QString path = resolvedDevicePath(target);
    m_openFailure = m_line->open(path, m_lineSettings);
    if (m_openFailure != OpenFailure::None) {
        m_openHolder = m_openFailure == OpenFailure::Busy ? findPortHolder(path) : std::nullopt;
        return;
    }
    ++m_openCount;
}

void QtCommControl::openGateway(const QString& target)
{
    // A malformed name opens nothing, as a device that is not there.
    const std::optional<GatewayAddress> gateway = gatewayAddress(target);
    if (!gateway) {
        m_gatewayProblem = GatewayProblem{};
        m_gatewayProblem->reason = GatewayProblem::Reason::NotAGatewayAddress;
        m_gatewayProblem->name = target;
        m_openFailure = openFailureOf(*m_gatewayProblem);
        return;
    }
    BusLine* const line = gatewayLine(gateway->mode);
    if (!line) {
        m_gatewayProblem = GatewayProblem{};
        m_gatewayProblem->reason = GatewayProblem::Reason::NoGatewaySupport;
        m_gatewayProblem->gateway = *gateway;
        m_gatewayProblem->name = gatewayLinePluginPath();
        m_openFailure = OpenFailure::Other;
        return;
    }
    m_line = line;
    // Returns at once: the connection is made in the background, and told
    // by connectEnded.
    m_openFailure = m_line->open(target, m_lineSettings);
    if (m_openFailure != OpenFailure::None) {
        m_gatewayProblem = m_line->gatewayProblem();
        return;
    }
    m_connecting = true;
    ++m_openCount;
}

BusLine* QtCommControl::gatewayLine(GatewayAddress::Mode mode)
{
    if (m_gatewayLine && m_gatewayMode == mode)
        return m_gatewayLine.get();
    if (m_line == m_gatewayLine.get())
        m_line = m_serialLine.get();
    m_gatewayLine = m_gatewayLines ? m_gatewayLines(mode) : nullptr;
    m_gatewayMode = mode;
    if (m_gatewayLine)
        listenTo(*m_gatewayLine);
    return m_gatewayLine.get();
}

bool QtCommControl::PortOpen() const
{
    return m_line->isOpen();
}

CommControl::OpenFailure QtCommControl::lastOpenFailure() const
{
    return m_openFailure;
}

std::optional<PortHolder> QtCommControl::lastOpenHolder() const
{
    return m_openHolder;
}

bool QtCommControl::PortConnecting() const
{
    return m_connecting && m_line->isOpen();
}

std::optional<GatewayProblem> QtCommControl::lastGatewayProblem() const
{
    return m_gatewayProblem;
}

bool QtCommControl::LineHasBaudRate() const
{
    return !m_gatewayChosen;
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
    // Only emptying the buffer has a meaning: the driver's bytes go too.
    if (count != 0)
        return;
    m_input.clear();
    m_line->clearInput();
}

int QtCommControl::InBufferCount() const
{
    return static_cast<int>(m_input.size() + m_line->peekAvailable().size());
}

void QtCommControl::setOutBufferCount(int count)
{
    if (count == 0)
        m_line->clearOutput();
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
    // The line hands the bytes to the driver now instead of after the next
    // trip through the event loop, so a polled request leaves on its tick.
    // A gateway's line still connecting keeps them until it is connected.
    if (m_line->isOpen())
        m_line->write(bytes);
}

QByteArray QtCommControl::Input()
{
    // Reading leaves the bytes buffered: the caller empties the buffer itself.
    m_input += m_line->readAvailable();
    if (m_input.size() > kMostBytesHeld)
        m_input.remove(0, m_input.size() - kMostBytesHeld);
    return m_inputLen > 0 ? m_input.left(m_inputLen) : m_input;
}

int QtCommControl::CommEvent() const
{
    return m_commEvent;
}

void QtCommControl::onBytesArrived()
{
    if (m_rThreshold > 0 && InBufferCount() >= m_rThreshold)
        raise(kEventReceive);
}

void QtCommControl::onLineFailed(bool deviceGone)
{
    // The line reports errors from inside its own reading and writing, and
    // from inside our calls; the event goes out from the event loop instead,
    // as every other event does, and closing the port is safe there.
    const quint64 openCount = m_openCount;
    QMetaObject::invokeMethod(
        this, [this, deviceGone, openCount] { onPortError(deviceGone, openCount); }, Qt::QueuedConnection);
}

void QtCommControl::onPortError(bool deviceGone, quint64 openCount)
{
    // An error of a port closed (and maybe reopened) since is of no interest.
    if (openCount != m_openCount || !m_line->isOpen())
        return;
    // Qt keeps watching a port that failed a read, so the error would repeat
    // without end; nothing more can be read until the port is opened again.
    if (deviceGone)
        m_line->close();
    raise(kEventPortError);
}

void QtCommControl::onConnectEnded(OpenFailure failure)
{
    if (failure != OpenFailure::None)
        m_gatewayProblem = m_line->gatewayProblem();
    if (!m_connecting) {
        // A connection made again after one was lost, for a write: when it
        // fails, that is a failure of the line as the loss was, and the next
        // write tries again.
        if (failure != OpenFailure::None)
            onLineFailed(false);
        return;
    }
    // The open's own connection: when it fails, the port could not be
    // opened after all.
    m_connecting = false;
    if (failure != OpenFailure::None) {
        m_openFailure = failure;
        m_line->close();
    }
    // Told from the event loop, as the port's other events are, so that a
    // handler may show a box without the line's own step beneath it.
    const quint64 openCount = m_openCount;
    QMetaObject::invokeMethod(
        this,
        [this, openCount] {
            if (openCount == m_openCount)
                emit OpenEnded();
        },
        Qt::QueuedConnection);
}

void QtCommControl::raise(int event)
{
    m_commEvent = event;
    emit OnComm();
}
