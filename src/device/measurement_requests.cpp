#include "device/measurement_requests.h"

DeviceRequest measurementQuery(const RequestFields& fields)
{
    return DeviceRequest{
        .frame = measurementReadFrame(fields.address, fields.function, fields.start, fields.count),
        .kind = RequestKind::BlockRead,
        .replyLength = std::int16_t(blockReplyLength(fields.count)),
        .startReadId = 0,
        .parameterIndex = std::nullopt,
    };
}
