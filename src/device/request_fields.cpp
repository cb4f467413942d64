#include "device/request_fields.h"

#include "protocol/number_text.h"

#include <array>

namespace {

constexpr double kFewestRegisters = 1;
constexpr double kMostRegisters = 7;  // the six measurements and one more

}  // namespace

OrRefusal<RequestFields> testRequestFields(const RequestFieldTexts& texts, const QLocale& locale)
{
    const std::array<std::pair<const QString*, RefusalReason>, 4> inOrder{{
        {&texts.address, RefusalReason::AddressNotANumber},
        {&texts.function, RefusalReason::FunctionNotANumber},
        {&texts.count, RefusalReason::CountNotANumber},
        {&texts.start, RefusalReason::StartNotANumber},
    }};
    std::array<double, 4> numbers{};
    for (std::size_t i = 0; i < inOrder.size(); ++i) {
        const std::optional<double> number = readNumber(*inOrder[i].first, locale);
        if (!number)
            return Refusal{inOrder[i].second};
        numbers[i] = *number;
    }
    const auto [address, function, count, start] = numbers;
    if (wholePart(count) < kFewestRegisters || wholePart(count) > kMostRegisters)
        return Refusal{RefusalReason::CountOutOfRange};

    return RequestFields{
        .address = byteValue(wholePart(address)).value_or(0),
        .function = byteValue(nearestEven(function)).value_or(0),
        .start = byteValue(wholePart(start)).value_or(0),
        .count = byteValue(wholePart(count)).value_or(0),
    };
}
