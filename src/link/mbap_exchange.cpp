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

QByteArray MbapExchange::answers(const QByteArray& received)
{
    m_received += received;
    QByteArray frames;
    while (true) {
        const MbapCut cut = cutMbap(bytesOf(m_received));
        if (cut.kind == MbapCut::Kind::Incomplete)
            break;
        if (cut.kind == MbapCut::Kind::Broken) {
            // No ADU starts here, and where the next one starts cannot be
            // told: what has come so far is dropped.
            m_received.clear();
            break;
        }
        const QByteArray adu = m_received.left(static_cast<qsizetype>(cut.size));
        m_received.remove(0, static_cast<qsizetype>(cut.size));
        if (cut.header.protocolId == 0 && cut.header.transactionId == m_transactionId && m_unitId == cut.header.unitId)
            frames += byteArrayOf(rtuFromMbap(bytesOf(adu)));
    }
    return frames;
}
