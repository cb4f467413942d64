#include "link/rtu_master.h"

#include "protocol/line_timing.h"

#include <algorithm>
#include <utility>

namespace {

using Clock = BusLine::Clock;

// The last bytes of the noise kept to quote; the rest is only counted.
constexpr qsizetype kNoiseTailBytes = 8;
// A line that will not stay quiet for this many timeouts is failing, not late.
constexpr int kQuietLimitTimeouts = 10;
// Late answers are looked for to the last few requests left without one, in
// the last bytes heard: room for a few of the longest frames (39 bytes).
constexpr std::size_t kUnansweredKept = 4;
constexpr qsizetype kHeardKept = 160;

std::chrono::milliseconds since(Clock::time_point then)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - then);
}

}  // namespace

bool heardNobody(const Transaction& transaction)
{
    return transaction.result == Transaction::Result::NoReply
           || (transaction.result == Transaction::Result::Exception
               && meansNobodyThere(exceptionReason(transaction.exceptionCode)));
}

RtuMaster::RtuMaster(BusLine& line, const Settings& settings)
    : m_line(line)
    , m_settings(settings)
{
    // What the line drops on the way counts towards a flood, observed or not.
    m_line.setWireObserver([this](const WireEvent& event) { onWire(event); });
}

RtuMaster::~RtuMaster()
{
    // The line outlives the master; its wire must not tell one that is gone.
    m_line.setWireObserver({});
}

OpenFailure RtuMaster::open(const QString& lineName)
{
    const OpenFailure failure = m_line.open(lineName, m_settings.baudRate);
    // A line opened again (a gateway's connection made anew, another baud)
    // carries requests again, and no answer to one sent before comes on it.
    if (failure == OpenFailure::None) {
        m_portFailed = false;
        m_unanswered.clear();
    }
    return failure;
}

std::chrono::milliseconds RtuMaster::quietLimit() const
{
    return std::chrono::milliseconds{m_settings.timeoutMs} * kQuietLimitTimeouts;
}

Transaction RtuMaster::transact(const RequestFrame& request)
{
    Transaction transaction;
    m_heardInTransaction = false;
    QByteArray received;
    QByteArray lastHeard;
    bool lastHeardOtherReply = false;
    Clock::time_point lastSent = Clock::now();
    // Asked again, it is no longer waited for late: an answer now is this one's.
    std::erase_if(m_unanswered, [&](const Unanswered& kept) { return kept.request == request; });
    const int tries = 1 + m_settings.retries;
    while (transaction.tries < tries) {
        // Whatever has arrived is not this reply; the line must then stay
        // silent for a frame's silence, the gap that ends a frame. It is read
        // rather than dropped unseen: it may be a late answer to an earlier
        // request. Only then is the line cleared.
        if (const QByteArray noise = m_line.readAvailable(); !noise.isEmpty()) {
            tell({.kind = LineEvent::Kind::Noise, .time = std::chrono::system_clock::now(), .bytes = noise});
            hear(noise);
        }
        if (!waitForQuietLine(frameSilence(m_settings.baudRate), transaction))
            return transaction;
        m_line.clearInput();

        ++transaction.tries;
        lastSent = Clock::now();
        const TryEnd end = tryOnce(request, transaction, received);
        if (end == TryEnd::Ended)
            return transaction;
        if (end == TryEnd::Answered) {
            // A gateway saying that nobody is at the address, while scanning, is silence.
            if (m_settings.silenceMeansAbsent && heardNobody(transaction)) {
                transaction = {.result = Transaction::Result::NoReply,
                               .tries = transaction.tries,
                               .sentAt = transaction.sentAt};
            }
            return transaction;
        }
        // While scanning, noise or another device's frame alone is no sign
        // of the device asked: silence, as far as it goes.
        const bool heardTheDevice = !received.isEmpty() && end != TryEnd::OnlyOthers && end != TryEnd::OnlyNoise;
        if (m_settings.silenceMeansAbsent ? heardTheDevice : !received.isEmpty()) {
            lastHeard = received;
            lastHeardOtherReply = end == TryEnd::Mismatched || end == TryEnd::OnlyOthers;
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
    keepUnanswered(request, transaction, lastSent, received);
    return transaction;
}

void RtuMaster::awaitLateAnswer()
{
    if (m_unanswered.empty() || m_stopped || m_portFailed)
        return;
    Transaction waited;
    waitForQuietLine(std::chrono::milliseconds{m_settings.timeoutMs}, waited);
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
        endWait(BusLine::Wait::LineFailed, transaction);
        return TryEnd::Ended;
    }
    // The reply's time runs from the request's departure.
    const Clock::time_point deadline = sent + std::chrono::milliseconds{m_settings.timeoutMs};

    ReplyScan scan;
    const quint64 heardBefore = m_heard;
    while (true) {
        BusLine::Wait wait = m_line.waitForBytes(deadline);
        if (wait == BusLine::Wait::BytesArrived) {
            const QByteArray arrived = m_line.readAvailable();
            // Heard as it comes, for its time: it may be a late answer to an earlier request.
            hear(arrived);
            // No more than a flood and its last piece: the try ends at a flood.
            received += arrived;
            scan = scanReply(request, received);
            if (scan.endsWait()) {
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
            // The reply's deadline holds however fast the bytes keep coming.
            if (!flooded(heardBefore, transaction) && Clock::now() < deadline)
                continue;
            wait = BusLine::Wait::DeadlinePassed;
        }
        // A Modbus TCP line drops a flood on the way: it is counted by the
        // deadline, or by the end of a connection the gateway closed after it.
        if (wait != BusLine::Wait::Stopped && flooded(heardBefore, transaction)) {
            tellReceived(received, scan, sent);
            return TryEnd::Ended;
        }
        if (wait == BusLine::Wait::DeadlinePassed || !received.isEmpty())
            tellReceived(received, scan, sent);
        if (wait == BusLine::Wait::DeadlinePassed) {
            if (received.isEmpty())
                return TryEnd::TimedOut;
            if (scan.verdict == ReplyVerdict::OtherDevice)
                return TryEnd::OnlyOthers;
            return scan.verdict == ReplyVerdict::Noise ? TryEnd::OnlyNoise : TryEnd::TimedOut;
        }
        endWait(wait, transaction);
        return TryEnd::Ended;
    }
}

bool RtuMaster::waitForQuietLine(Clock::duration gap, Transaction& transaction)
{
    const Clock::time_point giveUp = Clock::now() + quietLimit();
    Clock::time_point quietUntil = Clock::now() + gap;
    // A serial line carries no more than its baud allows, and one that
    // babbles is only not quiet; a gateway's connection can bring any amount.
    const quint64 heardBefore = m_heard;
    const auto floodedGateway = [&] { return !m_line.hasBaudRate() && flooded(heardBefore, transaction); };
    while (true) {
        const BusLine::Wait wait = m_line.waitForBytes(quietUntil);
        if (wait == BusLine::Wait::DeadlinePassed)
            return !floodedGateway();
        if (wait != BusLine::Wait::BytesArrived) {
            if (wait != BusLine::Wait::Stopped && floodedGateway())
                return false;
            endWait(wait, transaction);
            return false;
        }
        // Nothing was asked: these bytes are noise, or a reply too late to count.
        const QByteArray noise = m_line.readAvailable();
        tell({.kind = LineEvent::Kind::Noise, .time = std::chrono::system_clock::now(), .bytes = noise});
        hear(noise);
        transaction.noiseBytes += noise.size();
        transaction.noiseTail = (transaction.noiseTail + noise.right(kNoiseTailBytes)).right(kNoiseTailBytes);
        if (floodedGateway())
            return false;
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

void RtuMaster::endWait(BusLine::Wait wait, Transaction& transaction)
{
    if (wait == BusLine::Wait::Stopped) {
        transaction.result = Transaction::Result::Stopped;
        m_stopped = true;
        return;
    }
    transaction.result = Transaction::Result::PortFailed;
    transaction.portError = m_line.errorText();
    transaction.closedBeforeReply = m_line.closedByPeer() && !m_heardInTransaction && transaction.tries <= 1;
    m_portFailed = true;
}

bool RtuMaster::flooded(quint64 heardBefore, Transaction& transaction) const
{
    const quint64 heard = m_heard - heardBefore;
    if (heard <= quint64(kFloodBytes))
        return false;
    transaction.result = Transaction::Result::Flooded;
    transaction.noiseBytes = qint64(heard);
    transaction.noiseTail = m_heardTail;
    return true;
}

void RtuMaster::setObserver(LineObserver observer)
{
    m_observer = std::move(observer);
    m_wireSent.clear();
    m_wireTaken.clear();
}

void RtuMaster::onWire(const WireEvent& event)
{
    if (event.kind == WireEvent::Kind::Dropped)
        count(event.bytes);
    if (!m_observer)
        return;
    switch (event.kind) {
    case WireEvent::Kind::Sent: m_wireSent = event.bytes; return;
    case WireEvent::Kind::Taken: m_wireTaken += event.bytes; return;
    case WireEvent::Kind::Dropped: break;
    }
    tell({.kind = LineEvent::Kind::Dropped,
          .time = std::chrono::system_clock::now(),
          .bytes = event.bytes,
          .header = event.header,
          .drop = event.drop});
}

void RtuMaster::tell(LineEvent event)
{
    if (!m_observer)
        return;
    // The wire's bytes of what the master wrote or read since it last told.
    if (event.kind == LineEvent::Kind::Sent)
        event.wire = std::exchange(m_wireSent, {});
    else if (event.kind != LineEvent::Kind::Dropped)
        event.wire = std::exchange(m_wireTaken, {});
    m_observer(event);
}

void RtuMaster::tellReceived(const QByteArray& received, const ReplyScan& scan, Clock::time_point sent)
{
    if (!m_observer)
        return;
    tell({LineEvent::Kind::Received, std::chrono::system_clock::now(), received, scan, since(sent)});
}

void RtuMaster::keepUnanswered(const RequestFrame& request, const Transaction& transaction, Clock::time_point sent,
                               const QByteArray& heardInItsTry)
{
    m_unanswered.push_back({request, sent, transaction.sentAt, heardInItsTry.right(kHeardKept)});
    if (m_unanswered.size() > kUnansweredKept)
        m_unanswered.erase(m_unanswered.begin());
}

void RtuMaster::count(const QByteArray& bytes)
{
    m_heard += quint64(bytes.size());
    m_heardInTransaction = m_heardInTransaction || !bytes.isEmpty();
    m_heardTail = (m_heardTail + bytes.right(kNoiseTailBytes)).right(kNoiseTailBytes);
}

void RtuMaster::hear(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    count(bytes);
    for (Unanswered& kept : m_unanswered)
        kept.heard = (kept.heard + bytes).right(kHeardKept);
    // The latest request first: a sensor answers the request it was sent last.
    for (auto kept = m_unanswered.rbegin(); kept != m_unanswered.rend(); ++kept) {
        const ReplyScan scan = scanReply(kept->request, kept->heard);
        if (scan.verdict != ReplyVerdict::Answer)
            continue;
        m_lateAnswer = LateAnswer{kept->request, scan.frame, kept->sentAt, since(kept->sent)};
        m_unanswered.erase(std::next(kept).base());
        return;
    }
}
