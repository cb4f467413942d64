#include "link/rtu_master.h"

#include "protocol/line_timing.h"

namespace {

using Clock = SerialLine::Clock;

// The last bytes of the noise kept to quote; the rest is only counted.
constexpr qsizetype kNoiseTailBytes = 8;
// A line that will not stay quiet for this many timeouts is failing, not late.
constexpr int kQuietLimitTimeouts = 10;

}  // namespace

RtuMaster::RtuMaster(SerialLine& line, const Settings& settings)
    : m_line(line)
    , m_settings(settings)
{
}

OpenFailure RtuMaster::open(const QString& devicePath)
{
    const OpenFailure failure = m_line.open(devicePath, m_settings.baudRate);
    // A line opened again (a gateway's connection made anew) carries requests again.
    if (failure == OpenFailure::None)
        m_portFailed = false;
    return failure;
}

std::chrono::milliseconds RtuMaster::quietLimit() const
{
    return std::chrono::milliseconds{m_settings.timeoutMs} * kQuietLimitTimeouts;
}

Transaction RtuMaster::transact(const RequestFrame& request)
{
    Transaction transaction;
    QByteArray received;
    QByteArray lastHeard;
    bool lastHeardOtherReply = false;
    const int tries = 1 + m_settings.retries;
    while (transaction.tries < tries) {
        // Whatever has arrived is not this reply; the line must then stay
        // silent for a frame's silence, the gap that ends a frame. What is
        // read here is only read to be told of.
        if (m_observer) {
            if (const QByteArray noise = m_line.readAvailable(); !noise.isEmpty())
                tell({.kind = LineEvent::Kind::Noise, .time = std::chrono::system_clock::now(), .bytes = noise});
        }
        m_line.clearInput();
        if (!waitForQuietLine(frameSilence(m_settings.baudRate), transaction))
            return transaction;

        ++transaction.tries;
        const TryEnd end = tryOnce(request, transaction, received);
        if (end == TryEnd::Answered || end == TryEnd::Ended)
            return transaction;
        if (!received.isEmpty()) {
            lastHeard = received;
            lastHeardOtherReply = end == TryEnd::Mismatched;
        } else if (m_settings.silenceMeansAbsent) {
            break;
        }
        // This try's reply may still be on its way: it must arrive now, and
        // be dropped, rather than during the next request's wait.
        if (!waitForQuietLine(std::chrono::milliseconds{m_settings.timeoutMs}, transaction))
            return transaction;
    }
    using enum Transaction::Result;
    transaction.result = lastHeard.isEmpty() ? NoReply : lastHeardOtherReply ? OtherReply : Damaged;
    transaction.reply = lastHeard;
    return transaction;
}

RtuMaster::TryEnd RtuMaster::tryOnce(const RequestFrame& request, Transaction& transaction, QByteArray& received)
{
    received.clear();
    const QByteArray bytes = frameBytes(request);
    const bool written = m_line.write(bytes);
    transaction.sentAt = std::chrono::system_clock::now();
    const Clock::time_point sent = Clock::now();
    tell({.kind = LineEvent::Kind::Sent, .time = transaction.sentAt, .bytes = bytes});
    if (!written) {
        endWait(SerialLine::Wait::LineFailed, transaction);
        return TryEnd::Ended;
    }
    // The reply's time runs from the request's departure.
    const Clock::time_point deadline = sent + std::chrono::milliseconds{m_settings.timeoutMs};

    ReplyScan scan;
    while (true) {
        const SerialLine::Wait wait = m_line.waitForBytes(deadline);
        if (wait == SerialLine::Wait::DeadlinePassed) {
            tellReceived(received, scan, sent);
            return TryEnd::TimedOut;
        }
        if (wait != SerialLine::Wait::BytesArrived) {
            if (!received.isEmpty())
                tellReceived(received, scan, sent);
            endWait(wait, transaction);
            return TryEnd::Ended;
        }
        received += m_line.readAvailable();
        scan = scanReply(request, received);
        if (!scan.endsWait())
            continue;
        tellReceived(received, scan, sent);
        switch (scan.verdict) {
        case ReplyVerdict::Answer:
            transaction.result = Transaction::Result::Answer;
            transaction.reply = scan.frame;
            return TryEnd::Answered;
        case ReplyVerdict::Exception:
            transaction.result = Transaction::Result::Exception;
            transaction.reply = scan.frame;
            transaction.exceptionCode = scan.exceptionCode;
            return TryEnd::Answered;
        default:
            return TryEnd::Mismatched;
        }
    }
}

bool RtuMaster::waitForQuietLine(Clock::duration gap, Transaction& transaction)
{
    const Clock::time_point giveUp = Clock::now() + quietLimit();
    Clock::time_point quietUntil = Clock::now() + gap;
    while (true) {
        const SerialLine::Wait wait = m_line.waitForBytes(quietUntil);
        if (wait == SerialLine::Wait::DeadlinePassed)
            return true;
        if (wait != SerialLine::Wait::BytesArrived) {
            endWait(wait, transaction);
            return false;
        }
        // Nothing was asked: these bytes are noise, or a reply too late to count.
        const QByteArray noise = m_line.readAvailable();
        tell({.kind = LineEvent::Kind::Noise, .time = std::chrono::system_clock::now(), .bytes = noise});
        transaction.noiseBytes += noise.size();
        transaction.noiseTail = (transaction.noiseTail + noise.right(kNoiseTailBytes)).right(kNoiseTailBytes);
        // Given up only once the limit has run out with bytes still coming:
        // a line that falls quiet just before it has its gap in full.
        const Clock::time_point now = Clock::now();
        if (now >= giveUp) {
            transaction.result = Transaction::Result::NotQuiet;
            return false;
        }
        quietUntil = now + gap;
    }
}

void RtuMaster::endWait(SerialLine::Wait wait, Transaction& transaction)
{
    if (wait == SerialLine::Wait::Stopped) {
        transaction.result = Transaction::Result::Stopped;
        m_stopped = true;
        return;
    }
    transaction.result = Transaction::Result::PortFailed;
    transaction.portError = m_line.errorText();
    m_portFailed = true;
}

void RtuMaster::tell(LineEvent event) const
{
    if (m_observer)
        m_observer(event);
}

void RtuMaster::tellReceived(const QByteArray& received, const ReplyScan& scan, Clock::time_point sent) const
{
    if (!m_observer)
        return;
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
    m_observer({LineEvent::Kind::Received, std::chrono::system_clock::now(), received, scan, since});
}
