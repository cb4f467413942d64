#include "device/parameter_requests.h"

#include "protocol/number_text.h"
#include "protocol/register_map.h"

DeviceRequest parameterBlockRead(const RequestFields& fields)
{
    return DeviceRequest{
        .frame = parameterBlockReadFrame(fields.address, fields.function),
        .kind = RequestKind::BlockRead,
        .replyLength = std::int16_t(kParameterBlockReplyLength),
        .startReadId = std::int16_t(kFirstParameterRegister),
        .parameterIndex = std::nullopt,
    };
}

DeviceRequest parameterRead(const QString& addressText, const QString& functionText, int index,
                            const QLocale& locale)
{
    return DeviceRequest{
        .frame = parameterReadFrame(byteFromWholePart(addressText, locale).value_or(0),
                                    byteFromNearest(functionText, locale).value_or(0), index),
        .kind = RequestKind::ParameterRead,
        .replyLength = std::int16_t(kSingleReadReplyLength),
        .startReadId = std::nullopt,
        .parameterIndex = std::int16_t(index),
    };
}

OrRefusal<DeviceRequest> parameterWrite(const QString& valueText, const QString& addressText, int index,
                                        const QLocale& locale)
{
    const std::optional<std::uint16_t> value = parameterWriteValue(valueText, index, locale);
    if (!value)
        return Refusal{RefusalReason::ValueNotWritable};
    const std::optional<std::uint8_t> address = byteFromWholePart(addressText, locale);
    if (!address)
        return Refusal{RefusalReason::AddressNotANumber};
    return DeviceRequest{
        .frame = parameterWriteFrame(*address, index, *value),
        .kind = RequestKind::ParameterWrite,
        .replyLength = std::int16_t(kWriteReplyLength),
        .startReadId = std::nullopt,
        .parameterIndex = std::nullopt,
    };
}
