#include "link/mbap_exchange.h"

#include "protocol/mbap_frame.h"

#include <span>

namespace {

std::span<const std::uint8_t> bytesOf(const QByteArray& bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

QByteArray byteArrayOf(const std::vector<std::uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

WireDrop::Reason dropReasonOf(MbapMatch match)
{
    switch (match) {
    case MbapMatch::NothingAsked: return WireDrop::Reason::NothingAsked;
    case MbapMatch::OtherProtocol: return WireDrop::Reason::OtherProtocol;
    case MbapMatch::OtherTransaction: return WireDrop::Reason::OtherTransaction;
    case MbapMatch::OtherUnit: return WireDrop::Reason::OtherUnit;
    case MbapMatch::Answers: break;
    }
    return WireDrop::Reason::None;
}

}  // namespace

QByteArray MbapExchange::request(const QByteArray& rtuFrame)
{
    const QByteArray adu = byteArrayOf(mbapFromRtu(static_cast<std::uint16_t>(m_transactionId + 1), bytesOf(rtuFrame)));
    if (adu.isEmpty())
        return adu;
    ++m_transactionId;
    m_unitId = static_cast<std::uint8_t>(rtuFrame[0]);
    return adu;
}

QByteArray MbapExchange::answers(const QByteArray& received, const WireObserver& tell)
{
    m_received += received;
    const std::optional<std::uint16_t> asked = m_unitId ? std::optional(m_transactionId) : std::nullopt;
    const auto dropped = [&](WireDrop::Reason reason, const QByteArray& bytes, const MbapHeader& header) {
        if (tell)
            tell({WireEvent::Kind::Dropped, bytes, header, {reason, m_transactionId, m_unitId.value_or(0)}});
    };
    QByteArray frames;
    while (true) {
        const MbapCut cut = cutMbap(bytesOf(m_received));
        if (cut.kind == MbapCut::Kind::Incomplete)
            break;
        if (cut.kind == MbapCut::Kind::Broken) {
            // No ADU starts here, and where the next one starts cannot be
            // told: what has come so far is dropped.
            dropped(WireDrop::Reason::ImpossibleLength, m_received, cut.header);
            m_received.clear();
            break;
        }
        const QByteArray adu = m_received.left(static_cast<qsizetype>(cut.size));
        m_received.remove(0, static_cast<qsizetype>(cut.size));
        const MbapMatch match = matchMbap(cut.header, asked, m_unitId.value_or(0));
        if (match != MbapMatch::Answers) {
            dropped(dropReasonOf(match), adu, cut.header);
            continue;
        }
        frames += byteArrayOf(rtuFromMbap(bytesOf(adu)));
        if (tell)
            tell({WireEvent::Kind::Taken, adu, cut.header, {}});
    }
    return frames;
}
