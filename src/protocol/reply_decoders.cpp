#include "protocol/reply_decoders.h"

#include <algorithm>

namespace {

constexpr int kByteCountPosition = 2;
constexpr int kFirstRegisterPosition = 3;

// The two holders keep the last byte read into them, so a reply cut short
// repeats the bytes of the register before.
class ByteHolders {
public:
    explicit ByteHolders(const QByteArray& reply) : m_reply(reply) {}

    int registerAt(int position)
    {
        readInto(m_high, position);
        readInto(m_low, position + 1);
        return 256 * m_high + m_low;
    }

private:
    void readInto(int& holder, int position) const
    {
        if (position >= 0 && position < m_reply.size())
            holder = quint8(m_reply[position]);
    }

    const QByteArray& m_reply;
    int m_high = 0;
    int m_low = 0;
};

}  // namespace

std::vector<int> replyRegisters(const QByteArray& reply)
{
    std::vector<int> values;
    if (reply.size() <= kByteCountPosition)
        return values;
    const int byteCount = quint8(reply[kByteCountPosition]);
    ByteHolders holders(reply);
    for (int k = 0; k < byteCount / 2; ++k)
        values.push_back(holders.registerAt(kFirstRegisterPosition + 2 * k));
    return values;
}

BlockDecoding decodeBlockReply(const QByteArray& reply, int startReadId, const QLocale& locale)
{
    BlockDecoding decoding;
    const std::vector<int> values = replyRegisters(reply);
    for (int k = 0; k < int(values.size()); ++k) {
        const int value = values[std::size_t(k)];
        const int reg = startReadId + k;
        const RegisterEntry* entry = registerEntry(reg);
        if (entry && registerKind(reg) != RegisterKind::Spare)
            decoding.texts.push_back({registerKind(reg), indexInKind(reg), displayText(entry->display, value, locale)});
    }
    decoding.valueFieldsToBlacken = std::min(int(values.size()), kMeasurementCount);
    return decoding;
}

std::optional<FieldText> decodeSingleParameterReply(const QByteArray& reply, int paramIndex, const QLocale& locale)
{
    const RegisterEntry* entry = parameterEntry(paramIndex);
    if (!entry)
        return std::nullopt;
    ByteHolders holders(reply);
    const int value = holders.registerAt(kFirstRegisterPosition);
    return FieldText{RegisterKind::Parameter, paramIndex, displayText(entry->display, value, locale)};
}

std::optional<int> decodeAddressReply(const QByteArray& reply, const RequestFrame& lastRequest)
{
    constexpr int kAddressPosition = 3;
    constexpr int kEchoedValuePosition = 5;
    if (reply.size() <= kAddressPosition)
        return std::nullopt;

    // A device that confirms an address change with the standard echo of the
    // write carries the register's low byte, 0, in byte 3: the new address is
    // the echoed value in byte 5.
    const bool wasAddressChange = lastRequest[1] == kWriteSingleRegister;
    const bool echoesRequest = reply.size() > kEchoedValuePosition &&
                               std::equal(lastRequest.begin(), lastRequest.begin() + 6, reply.begin(),
                                          [](std::uint8_t sent, char got) { return sent == quint8(got); });
    if (wasAddressChange && echoesRequest)
        return quint8(reply[kEchoedValuePosition]);
    return quint8(reply[kAddressPosition]);
}
