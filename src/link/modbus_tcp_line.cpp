#include "link/modbus_tcp_line.h"

#include <utility>

ModbusTcpLine::ModbusTcpLine(int wakeDescriptor, GatewayLineOptions options)
    : m_connection(wakeDescriptor, std::move(options))
{
}

OpenFailure ModbusTcpLine::open(const QString& name, const LineSettings& settings)
{
    m_frames.clear();
    m_answers.clear();
    return m_connection.open(name, settings);
}

bool ModbusTcpLine::write(const QByteArray& bytes)
{
    const QByteArray adu = m_exchange.request(bytes);
    if (!adu.isEmpty())
        tell({WireEvent::Kind::Sent, adu, {}, {}});
    return m_connection.write(adu);
}

QByteArray ModbusTcpLine::readAvailable()
{
    const QByteArray frames = std::exchange(framesSoFar(), {});
    for (const WireEvent& answer : std::exchange(m_answers, {}))
        tell(answer);
    return frames;
}

QByteArray& ModbusTcpLine::framesSoFar()
{
    take(m_connection.readAvailable());
    return m_frames;
}

QByteArray ModbusTcpLine::peekAvailable()
{
    return framesSoFar();
}

void ModbusTcpLine::take(const QByteArray& received)
{
    // Half an ADU of a connection that was lost starts nothing on the next.
    if (m_connection.connectionCount() != m_framedConnection) {
        m_framedConnection = m_connection.connectionCount();
        m_exchange.restart();
    }
    m_frames += m_exchange.answers(received, [this](const WireEvent& event) {
        if (event.kind == WireEvent::Kind::Taken)
            m_answers.append(event);
        else
            tell(event);
    });
}

void ModbusTcpLine::setNotices(Notices notices)
{
    const std::function<void()> bytesArrived = notices.bytesArrived;
    if (bytesArrived) {
        notices.bytesArrived = [this, bytesArrived] {
            if (!framesSoFar().isEmpty())
                bytesArrived();
        };
    }
    m_connection.setNotices(std::move(notices));
}

void ModbusTcpLine::clearInput()
{
    // The connection's bytes are taken, not dropped: half an ADU dropped
    // would leave the stream unreadable. Answers nobody read are dropped,
    // and said to be.
    take(m_connection.takeEverything());
    m_frames.clear();
    for (WireEvent answer : std::exchange(m_answers, {})) {
        answer.kind = WireEvent::Kind::Dropped;
        answer.drop = {WireDrop::Reason::Cleared, m_exchange.lastTransactionId(), m_exchange.lastUnitId().value_or(0)};
        tell(answer);
    }
}

BusLine::Wait ModbusTcpLine::waitForBytes(Clock::time_point deadline)
{
    while (m_frames.isEmpty()) {
        const Wait wait = m_connection.waitForBytes(deadline);
        if (wait != Wait::BytesArrived)
            return wait;
        take(m_connection.readAvailable());
        // The deadline holds however fast bytes that answer nothing come.
        if (m_frames.isEmpty() && Clock::now() >= deadline)
            return Wait::DeadlinePassed;
    }
    return Wait::BytesArrived;
}

void ModbusTcpLine::tell(const WireEvent& event) const
{
    if (m_wireObserver)
        m_wireObserver(event);
}
