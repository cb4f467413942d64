#include "device/address_requests.h"

#include "protocol/number_text.h"

namespace {

constexpr double kHighestCurrentAddress = 255;

const QString kBadCurrentAddress = QStringLiteral("你输入的原设备地址格式有误!");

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
        return Refusal{kBadCurrentAddress};
    const std::optional<double> target = readNumber(newText, locale);
    if (!target)
        return Refusal{QStringLiteral("你输入的目标设备地址格式有误!")};

    const double currentAddress = wholePart(*current);
    const double newAddress = wholePart(*target);
    // The two range messages differ only in the closing "!"; operators know both.
    if (currentAddress < kLowestAddress || newAddress < kLowestAddress)
        return Refusal{QStringLiteral("请指定正确的设备地址，正确值范围为1-35"), true};
    if (newAddress > kHighestNewAddress)
        return Refusal{QStringLiteral("请指定正确的设备地址，正确值范围为1-35!"), true};
    if (currentAddress > kHighestCurrentAddress)
        return Refusal{kBadCurrentAddress, true};

    return DeviceRequest{
        .frame = addressChangeFrame(std::uint8_t(currentAddress), std::uint8_t(newAddress)),
        .kind = RequestKind::Address,
        .replyLength = std::int16_t(kWriteReplyLength),
        .startReadId = std::nullopt,
        .parameterIndex = std::nullopt,
    };
}
