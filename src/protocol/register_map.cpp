#include "protocol/register_map.h"

#include "protocol/number_text.h"
#include "protocol/request_frame.h"

#include <cmath>

namespace {

using enum DisplayRule;
using enum WriteRule;
using enum FieldKind;

// Registers 0 to 5 are the measurements, 6 to 21 the calibration parameters
// (index = register - 6); register 22 only rides along in the read of all
// parameters. Measurements are never signed: a temperature register holding
// 65535 shows 655.35.
constexpr std::array<RegisterEntry, kRegisterCount> kRegisterMap{{
    {0, Measurement, 0, Hundredths, NeverWritten, nullptr, true},   // temperature, ℃
    {1, Measurement, 1, Hundredths, NeverWritten, nullptr, true},   // humidity, %Rh
    {2, Measurement, 2, TimesTen, NeverWritten, nullptr, true},     // illuminance, Lux
    {3, Measurement, 3, Integer, NeverWritten, nullptr, true},      // air pressure, Kpa
    {4, Measurement, 4, Hundredths, NeverWritten, nullptr, true},   // wind speed, m/s
    {5, Measurement, 5, Tenths, NeverWritten, nullptr, true},       // wind direction
    // Index 0 is read only in the window: its write button is hidden.
    // Indexes 1 and 2 sit outside the visible part of their group.
    {6, Parameter, 0, TenThousandths, NeverWritten, nullptr, true},
    {7, Parameter, 1, TenThousandths, TimesTenThousand, "值范围为：0.5000-2.0000", false},
    {8, Parameter, 2, Signed, AsTyped, "值-2000-2000，默认为0", false},
    {9, Parameter, 3, Integer, AsTyped, "值0-10000，默认为4000", true},
    {10, Parameter, 4, Integer, AsTyped, "值1000-65535，默认为20000", true},
    {11, Parameter, 5, Integer, AsTyped, "值0-1000，默认为0", true},
    {12, Parameter, 6, Integer, AsTyped, "值1000-65000，默认为3000", true},
    {13, Parameter, 7, Signed, AsTyped, "值-2000-2000，默认为0", true},
    {14, Parameter, 8, Signed, AsTyped, "值-2000-2000，默认为0", true},
    {15, Parameter, 9, TenThousandths, TimesTenThousand, "值范围为：0.2000-6.0000，默认为1", true},
    {16, Parameter, 10, Signed, AsTyped, "值-2000-2000，默认为0,倍率为10", true},
    {17, Parameter, 11, Signed, AsTyped, "值-2000-2000，默认为0", true},
    {18, Parameter, 12, Integer, AsTyped, "值0-10000，默认为400", true},
    {19, Parameter, 13, Integer, AsTyped, "值1000-65534，默认为2000", true},
    {20, Parameter, 14, Integer, AsTyped, "值0-1000，默认为0", true},
    {21, Parameter, 15, Integer, AsTyped, "值1000-65000，默认为3600", true},
    {22, None, -1, NotShown, NeverWritten, nullptr, false},
}};

}  // namespace

const std::array<RegisterEntry, kRegisterCount>& registerMap()
{
    return kRegisterMap;
}

const RegisterEntry* registerEntry(int reg)
{
    if (reg < 0 || reg >= kRegisterCount)
        return nullptr;
    return &kRegisterMap[static_cast<std::size_t>(reg)];
}

const RegisterEntry* parameterEntry(int index)
{
    if (index < 0 || index >= kParameterCount)
        return nullptr;
    return registerEntry(kFirstParameterRegister + index);
}

int signedRegisterValue(int value)
{
    // Threshold 32768 and 65535, not 32767 and 65536: the inverse of the
    // write rule, which adds 65535 to a negative number.
    return value > 32768 ? value - 65535 : value;
}

QString displayText(DisplayRule rule, int value, const QLocale& locale)
{
    switch (rule) {
    case DisplayRule::Hundredths:
        return fixedPointText(value, 2, locale);
    case DisplayRule::Tenths:
        return fixedPointText(value, 1, locale);
    case DisplayRule::TenThousandths:
        return fixedPointText(value, 4, locale);
    case DisplayRule::TimesTen:
        return integerText(std::int64_t{value} * 10);
    case DisplayRule::Integer:
        return integerText(value);
    case DisplayRule::Signed:
        return integerText(signedRegisterValue(value));
    case DisplayRule::NotShown:
        break;
    }
    return {};
}

std::optional<std::uint16_t> parameterWriteValue(const QString& text, int index,
                                                 const QLocale& locale)
{
    const RegisterEntry* entry = parameterEntry(index);
    if (!entry)
        return std::nullopt;
    const auto number = readNumber(text, locale);
    if (!number)
        return std::nullopt;

    constexpr float kLimit = 65535.0f;
    // Anything this far out fails the range test anyway; checked on the double
    // so that the narrowing below never overflows.
    if (std::fabs(*number) > 2.0 * kLimit)
        return std::nullopt;

    // Every step in single precision, rounded back to float after each, as
    // the sensor's values have always been computed.
    float v = static_cast<float>(*number);
    if (v > kLimit || v < -kLimit)
        return std::nullopt;
    if (entry->write == WriteRule::TimesTenThousand)
        v = v * 10000.0f;
    if (v < 0.0f)
        v = v + kLimit;

    // The range test comes before the scaling, so 7 typed for a scale factor
    // passes it and still gives a value that does not fit 16 bits.
    const double n = nearestEven(static_cast<double>(v));
    if (n < 0.0 || n > 65535.0)
        return std::nullopt;
    return static_cast<std::uint16_t>(n);
}
