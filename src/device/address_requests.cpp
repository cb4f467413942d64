#include "device/address_requests.h"

#include "protocol/number_text.h"

namespace {

constexpr double kHighestCurrentAddress = 255;

}  // namespace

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

OrRefusal<DeviceRequest> addressChange(const QString& currentText, const QString& newText, const QLocale& locale)
{
    const std::optional<double> current = readNumber(currentText, locale);
    if (!current)
        return Refusal{RefusalReason::CurrentAddressInvalid};
    const std::optional<double> target = readNumber(newText, locale);
    if (!target)
        return Refusal{RefusalReason::NewAddressNotANumber};

    const double currentAddress = wholePart(*current);
    const double newAddress = wholePart(*target);
    if (currentAddress < kLowestAddress || newAddress < kLowestAddress)
        return Refusal{RefusalReason::AddressBelowRange, true};
    if (newAddress > kHighestNewAddress)
        return Refusal{RefusalReason::NewAddressAboveRange, true};
    if (currentAddress > kHighestCurrentAddress)
        return Refusal{RefusalReason::CurrentAddressInvalid, true};

    return DeviceRequest{
        .frame = addressChangeFrame(std::uint8_t(currentAddress), std::uint8_t(newAddress)),
        .kind = RequestKind::Address,
        .replyLength = std::int16_t(kWriteReplyLength),
        .startReadId = std::nullopt,
        .parameterIndex = std::nullopt,
    };
}
