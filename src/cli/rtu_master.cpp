#include "cli/rtu_master.h"

#include "cli/reply_check.h"
#include "link/open_failure.h"
#include "link/port_naming.h"

#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A frame ends after 3.5 characters of silence. A character is 11 bits on
// the line, so at 9600 baud 3.5 characters take 3.5 × 11 / 9600 s ≈ 4.0 ms;
// above 19200 baud the silence is fixed at 1.75 ms.
std::chrono::microseconds frameSilence(int baudRate)
{
    if (baudRate > 19200)
        return std::chrono::microseconds{1750};
    return std::chrono::microseconds{(3'500'000LL * 11 + baudRate - 1) / baudRate};
}

int millisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

}  // namespace

RtuMaster::RtuMaster(const Settings& settings)
    : m_settings(settings)
{
}

CommControl::OpenFailure RtuMaster::open(const QString& devicePath)
{
    m_port.setPortName(resolvedDevicePath(devicePath));
    m_port.setBaudRate(m_settings.baudRate);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port.open(QIODevice::ReadWrite))
        return openFailureOf(m_port.error(), devicePath);
    discardInput();
    m_lineQuietSince = Clock::now();
    return CommControl::OpenFailure::None;
}

Transaction RtuMaster::transact(const RequestFrame& request)
{
    Transaction transaction;
    QByteArray received;
    const int tries = 1 + m_settings.retries;
    bool damaged = false;
    while (transaction.tries < tries) {
        ++transaction.tries;
        switch (tryOnce(request, transaction, received)) {
        case TryEnd::Answered:
            return transaction;
        case TryEnd::PortFailed:
            transaction.result = Transaction::Result::PortFailed;
            m_portFailed = true;
            return transaction;
        case TryEnd::Mismatched:
            damaged = true;
            break;
        case TryEnd::TimedOut:
            damaged = damaged || !received.isEmpty();
            break;
        }
    }
    transaction.result = damaged ? Transaction::Result::Damaged : Transaction::Result::NoReply;
    transaction.reply = received;
    return transaction;
}

RtuMaster::TryEnd RtuMaster::tryOnce(const RequestFrame& request, Transaction& transaction, QByteArray& received)
{
    keepFrameSilence();
    // Whatever is still on the way from an earlier try is not this reply.
    discardInput();
    received.clear();

    m_port.write(frameBytes(request));
    // Hands the bytes to the driver now; the reply's time runs from here.
    m_port.flush();
    transaction.sentAt = std::chrono::system_clock::now();
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds{m_settings.timeoutMs};
    if (m_port.bytesToWrite() > 0 && !m_port.waitForBytesWritten(millisecondsLeft(deadline))) {
        if (m_port.error() != QSerialPort::TimeoutError) {
            transaction.portError = m_port.errorString();
            return TryEnd::PortFailed;
        }
        m_port.clearError();
    }
    m_lineQuietSince = Clock::now();

    while (true) {
        const int left = millisecondsLeft(deadline);
        if (left <= 0 || !m_port.waitForReadyRead(left)) {
            if (m_port.error() != QSerialPort::NoError && m_port.error() != QSerialPort::TimeoutError) {
                transaction.portError = m_port.errorString();
                return TryEnd::PortFailed;
            }
            m_port.clearError();
            if (Clock::now() >= deadline)
                return TryEnd::TimedOut;
            continue;
        }
        received += m_port.readAll();
        m_lineQuietSince = Clock::now();
        const ReplyScan scan = scanReply(request, received);
        switch (scan.verdict) {
        case ReplyVerdict::Incomplete:
            continue;
        case ReplyVerdict::Answer:
            transaction.result = Transaction::Result::Answer;
            transaction.reply = scan.frame;
            return TryEnd::Answered;
        case ReplyVerdict::Exception:
            transaction.result = Transaction::Result::Exception;
            transaction.reply = scan.frame;
            return TryEnd::Answered;
        case ReplyVerdict::Mismatch:
            return TryEnd::Mismatched;
        }
    }
}

void RtuMaster::keepFrameSilence()
{
    std::this_thread::sleep_until(m_lineQuietSince + frameSilence(m_settings.baudRate));
}

void RtuMaster::discardInput()
{
    m_port.clear(QSerialPort::Input);
    if (m_port.bytesAvailable() > 0)
        m_port.skip(m_port.bytesAvailable());
}
