#include "link/rtu_master.h"

#include "protocol/line_timing.h"
#include "protocol/reply_scan.h"

#include <thread>

namespace {

using Clock = SerialLine::Clock;

}  // namespace

RtuMaster::RtuMaster(SerialLine& line, const Settings& settings)
    : m_line(line)
    , m_settings(settings)
{
}

CommControl::OpenFailure RtuMaster::open(const QString& devicePath)
{
    const CommControl::OpenFailure failure = m_line.open(devicePath, m_settings.baudRate);
    m_lineQuietSince = Clock::now();
    return failure;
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
    m_line.clearInput();
    received.clear();

    const bool written = m_line.write(frameBytes(request));
    transaction.sentAt = std::chrono::system_clock::now();
    if (!written) {
        transaction.portError = m_line.errorText();
        return TryEnd::PortFailed;
    }
    // The reply's time runs from the request's departure.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds{m_settings.timeoutMs};
    m_lineQuietSince = Clock::now();

    while (true) {
        switch (m_line.waitForBytes(deadline)) {
        case SerialLine::Wait::BytesArrived:
            break;
        case SerialLine::Wait::DeadlinePassed:
        case SerialLine::Wait::Stopped:
            return TryEnd::TimedOut;
        case SerialLine::Wait::LineFailed:
            transaction.portError = m_line.errorText();
            return TryEnd::PortFailed;
        }
        received += m_line.readAvailable();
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
            transaction.exceptionCode = scan.exceptionCode;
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
