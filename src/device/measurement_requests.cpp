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
    // The first message names 100 as the lower bound although 50 is accepted;
    // operators know the text, so it stays.
    const std::optional<double> period = readNumber(text, locale);
    if (!period)
        return Refusal{QStringLiteral("你输入的定时时长格式有误，应该为数字，值范围为100-60000!")};
    const double whole = wholePart(*period);
    if (whole < kShortestPeriodMs || whole > kLongestPeriodMs)
        return Refusal{QStringLiteral("你输入的定时时长格式有误，应该为数字，值范围为50-60000!")};
    return int(nearestEven(*period));
}
