#include "device/measurement_requests.h"

#include "protocol/number_text.h"

namespace {

constexpr double kShortestPeriodMs = 50;
constexpr double kLongestPeriodMs = 60000;

}  // namespace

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

OrRefusal<int> pollingPeriod(const QString& text, const QLocale& locale)
{
    const std::optional<double> period = readNumber(text, locale);
    if (!period)
        return Refusal{RefusalReason::PeriodNotANumber};
    const double whole = wholePart(*period);
    if (whole < kShortestPeriodMs || whole > kLongestPeriodMs)
        return Refusal{RefusalReason::PeriodOutOfRange};
    return int(nearestEven(*period));
}
