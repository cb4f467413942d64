#include "device/address_requests.h"

DeviceRequest addressRead()
{
    return DeviceRequest{
        .frame = addressReadFrame(),
        .kind = RequestKind::Address,
        .replyLength = std::nullopt,
        .startReadId = std::nullopt,
        .parameterIndex = std::nullopt,
    };
}

DeviceRequest addressChange(std::uint8_t currentAddress, std::uint8_t newAddress)
{
    return DeviceRequest{
        .frame = addressChangeFrame(currentAddress, newAddress),
        .kind = RequestKind::Address,
        .replyLength = std::int16_t(kWriteReplyLength),
        .startReadId = std::nullopt,
        .parameterIndex = std::nullopt,
    };
}
