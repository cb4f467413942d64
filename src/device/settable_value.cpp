#include "device/settable_value.h"

#include "protocol/number_text.h"
#include "protocol/register_map.h"

#include <cmath>

namespace {

// The value a register reads back as, in the parameter's smallest unit
// (1 for whole numbers, 0.0001 for a scale).
int readBackUnits(DisplayRule rule, int registerValue)
{
    return rule == DisplayRule::Signed ? signedRegisterValue(registerValue) : registerValue;
}

}  // namespace

std::optional<SettableRange> settableRange(int index)
{
    const RegisterEntry* entry = parameterEntry(index);
    if (!entry || entry->write == WriteRule::NeverWritten)
        return std::nullopt;
    switch (entry->display) {
    case DisplayRule::Signed:
        // The write rule adds 65535 to a negative number; the sign rule takes
        // it off again above 32768.
        return SettableRange{-32766, 32768, 0};
    case DisplayRule::TenThousandths:
        return SettableRange{0, 6.5535, 4};
    default:
        return SettableRange{0, 65535, 0};
    }
}

SettableValue settableValue(const QString& text, int index, const QLocale& locale)
{
    const std::optional<SettableRange> range = settableRange(index);
    if (!range)
        return {SettableReason::ReadOnly, std::nullopt};
    const std::optional<double> number = readNumber(text, locale);
    if (!number)
        return {SettableReason::NotANumber, std::nullopt};

    const std::optional<std::uint16_t> written = parameterWriteValue(text, index, locale);
    const double wanted = nearestEven(*number * std::pow(10.0, range->decimals));
    const bool readsBack = written && readBackUnits(parameterEntry(index)->display, *written) == wanted;
    return {readsBack ? SettableReason::Settable : SettableReason::OutOfRange, written};
}
