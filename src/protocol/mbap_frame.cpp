#include "protocol/mbap_frame.h"

#include "protocol/crc16.h"

namespace {

void appendBigEndian(std::vector<std::uint8_t>& bytes, std::uint16_t value)
{
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

std::uint16_t bigEndianAt(std::span<const std::uint8_t> bytes, std::size_t index)
{
    return static_cast<std::uint16_t>(bytes[index] << 8 | bytes[index + 1]);
}

}  // namespace

std::vector<std::uint8_t> mbapFromRtu(std::uint16_t transactionId, std::span<const std::uint8_t> rtuFrame)
{
    // Address, function code, CRC at the least.
    if (rtuFrame.size() < 4)
        return {};
    const std::span<const std::uint8_t> pdu = rtuFrame.subspan(1, rtuFrame.size() - 3);
    std::vector<std::uint8_t> adu;
    adu.reserve(kMbapHeaderLength + pdu.size());
    appendBigEndian(adu, transactionId);
    appendBigEndian(adu, 0);
    appendBigEndian(adu, static_cast<std::uint16_t>(1 + pdu.size()));
    adu.push_back(rtuFrame[0]);
    adu.insert(adu.end(), pdu.begin(), pdu.end());
    return adu;
}

std::vector<std::uint8_t> rtuFromMbap(std::span<const std::uint8_t> adu)
{
    if (adu.size() < kMbapHeaderLength)
        return {};
    std::vector<std::uint8_t> frame(adu.begin() + kMbapHeaderLength - 1, adu.end());
    appendCrc(frame);
    return frame;
}

MbapCut cutMbap(std::span<const std::uint8_t> stream)
{
    MbapCut cut;
    if (stream.size() < kMbapHeaderLength)
        return cut;
    cut.header = {bigEndianAt(stream, 0), bigEndianAt(stream, 2), bigEndianAt(stream, 4), stream[6]};
    if (cut.header.length < 2 || cut.header.length > kMbapMostLength) {
        cut.kind = MbapCut::Kind::Broken;
        return cut;
    }
    cut.size = 6 + std::size_t{cut.header.length};
    cut.kind = stream.size() >= cut.size ? MbapCut::Kind::Whole : MbapCut::Kind::Incomplete;
    return cut;
}

MbapMatch matchMbap(const MbapHeader& answer, std::optional<std::uint16_t> transactionId, std::uint8_t unitId)
{
    if (!transactionId)
        return MbapMatch::NothingAsked;
    if (answer.protocolId != 0)
        return MbapMatch::OtherProtocol;
    if (answer.transactionId != *transactionId)
        return MbapMatch::OtherTransaction;
    if (answer.unitId != unitId)
        return MbapMatch::OtherUnit;
    return MbapMatch::Answers;
}
