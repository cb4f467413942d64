/*
 * Checks the window's text fields and turns them into request fields, a polling period or sensor
 * requests, or into a Refusal naming the first problem found. Numbers are read in the given
 * locale. Most are cut to their whole part, while the function code and the period are rounded
 * with nearestEven. Byte-sized fields go through byteValue or the byteFrom helpers.
 */
#include "ui/window_requests.h"

#include "device/device_bounds.h"
#include "device/sensor_operations.h"
#include "protocol/number_text.h"
#include "protocol/register_map.h"

#include <array>

namespace {

constexpr double kHighestCurrentAddress = 255;

}  // namespace

OrRefusal<RequestFields> testRequestFields(const RequestFieldTexts& texts, const QLocale& locale)
{
    // The fields are read in this fixed order, and the first one that cannot be read decides the
    // refusal; for example, with both address and count unreadable, the refusal is
    // AddressNotANumber.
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
    // Only the count is range-checked; an address, function or start that byteValue rejects
    // becomes 0.
    if (wholePart(count) < kFewestRegisters || wholePart(count) > kMostRegisters)
        return Refusal{RefusalReason::CountOutOfRange};

    return RequestFields{
        .address = byteValue(wholePart(address)).value_or(0),
        .function = byteValue(nearestEven(function)).value_or(0),
        .start = byteValue(wholePart(start)).value_or(0),
        .count = byteValue(wholePart(count)).value_or(0),
    };
}

OrRefusal<int> pollingPeriod(const QString& text, const QLocale& locale)
{
    const std::optional<double> period = readNumber(text, locale);
    if (!period)
        return Refusal{RefusalReason::PeriodNotANumber};
    const double whole = wholePart(*period);
    // The bounds are checked on the whole part, but the period returned is the number rounded with
    // nearestEven.
    if (whole < kShortestPeriodMs || whole > kLongestPeriodMs)
        return Refusal{RefusalReason::PeriodOutOfRange};
    return int(nearestEven(*period));
}

SensorRequest parameterRead(const QString& addressText, const QString& functionText, int index,
                            const QLocale& locale)
{
    // An unreadable address or function becomes 0 here rather than a refusal.
    return parameterRead(byteFromWholePart(addressText, locale).value_or(0), index,
                         byteFromNearest(functionText, locale).value_or(0));
}

OrRefusal<SensorRequest> parameterWrite(const QString& valueText, const QString& addressText, int index,
                                        const QLocale& locale)
{
    // The register map's write rule alone: the read-only parameter has no
    // write button, so the window never asks for it.
    const std::optional<std::uint16_t> value = parameterWriteValue(valueText, index, locale);
    // The value is checked before the address, so a bad value is reported even when the address is
    // bad too.
    if (!value)
        return Refusal{RefusalReason::ValueNotWritable};
    const std::optional<std::uint8_t> address = byteFromWholePart(addressText, locale);
    if (!address)
        return Refusal{RefusalReason::AddressNotANumber};
    return parameterWrite(*address, index, *value);
}

OrRefusal<SensorRequest> addressChange(const QString& currentText, const QString& newText, const QLocale& locale)
{
    const std::optional<double> current = readNumber(currentText, locale);
    if (!current)
        return Refusal{RefusalReason::CurrentAddressInvalid};
    const std::optional<double> target = readNumber(newText, locale);
    if (!target)
        return Refusal{RefusalReason::NewAddressNotANumber};

    const double currentAddress = wholePart(*current);
    const double newAddress = wholePart(*target);
    // The checks run in this order: either address below the lowest, then the new address too
    // high, then the current address above 255.
    if (currentAddress < kLowestAddress || newAddress < kLowestAddress)
        return Refusal{RefusalReason::AddressBelowRange, true};
    if (newAddress > kHighestNewAddress)
        return Refusal{RefusalReason::NewAddressAboveRange, true};
    if (currentAddress > kHighestCurrentAddress)
        return Refusal{RefusalReason::CurrentAddressInvalid, true};
    // The casts come only after the range checks have passed.
    return addressChange(std::uint8_t(currentAddress), std::uint8_t(newAddress));
}
