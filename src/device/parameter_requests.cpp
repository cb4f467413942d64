#include "device/parameter_requests.h"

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

DeviceRequest parameterRead(std::uint8_t address, std::uint8_t function, int index)
{
    return DeviceRequest{
        .frame = parameterReadFrame(address, function, index),
        .kind = RequestKind::ParameterRead,
        .replyLength = std::int16_t(kSingleReadReplyLength),
        .startReadId = std::nullopt,
        .parameterIndex = std::int16_t(index),
    };
}

DeviceRequest parameterWrite(std::uint8_t address, int index, std::uint16_t registerValue)
{
    return DeviceRequest{
        .frame = parameterWriteFrame(address, index, registerValue),
        .kind = RequestKind::ParameterWrite,
        .replyLength = std::int16_t(kWriteReplyLength),
        .startReadId = std::nullopt,
        .parameterIndex = std::nullopt,
    };
}
