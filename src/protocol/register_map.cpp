#include "protocol/register_map.h"

#include "protocol/number_text.h"
#include "protocol/request_frame.h"

#include <cmath>

namespace {

using enum DisplayRule;
using enum WriteRule;

// Registers 0 to 5 are the measurements, 6 to 21 the calibration parameters
// (index = register - 6); register 22 only rides along in the read of all
// parameters. Measurements are never signed: a temperature register holding
// 65535 shows 655.35. Parameter 0 is read only. Each writable parameter
// carries the range and factory value the sensor's maker recommends; every
// offset has the same.
constexpr Recommendation kOffset{-2000, 2000, 0};

// The same quantities in SI symbols: the window's ℃ is °C, its %Rh a
// percentage, its Lux lx.
constexpr QuantityUnits kCelsius{"°C", 0, "°C"};
constexpr QuantityUnits kPercent{"%", -2, "%"};
constexpr QuantityUnits kLux{"lx", 0, "lx"};
constexpr QuantityUnits kKilopascals{"kPa", 3, "kPa"};
constexpr QuantityUnits kMetresPerSecond{"m/s", 0, "m/s"};
constexpr QuantityUnits kDegrees{"°", 0, "°"};

constexpr std::array<RegisterEntry, kRegisterCount> kRegisterMap{{
    {0, "temperature", "℃", Hundredths, NeverWritten, {}, kCelsius},
    {1, "humidity", "%Rh", Hundredths, NeverWritten, {}, kPercent},
    {2, "illuminance", "Lux", TimesTen, NeverWritten, {}, kLux},
    {3, "pressure", "kPa", Integer, NeverWritten, {}, kKilopascals},
    {4, "wind_speed", "m/s", Hundredths, NeverWritten, {}, kMetresPerSecond},
    {5, "wind_direction", "°", Tenths, NeverWritten, {}, kDegrees},
    {6, "wind_speed.voltage", "", TenThousandths, NeverWritten},
    {7, "wind_speed.scale", "", TenThousandths, TimesTenThousand, Recommendation{0.5, 2.0, {}}},
    {8, "wind_speed.offset", "", Signed, AsTyped, kOffset},
    {9, "wind_speed.voltage_low", "", Integer, AsTyped, Recommendation{0, 10000, 4000}},
    {10, "wind_speed.voltage_high", "", Integer, AsTyped, Recommendation{1000, 65535, 20000}},
    {11, "wind_speed.range_low", "", Integer, AsTyped, Recommendation{0, 1000, 0}},
    {12, "wind_speed.range_high", "", Integer, AsTyped, Recommendation{1000, 65000, 3000}},
    {13, "temperature.offset", "", Signed, AsTyped, kOffset},
    {14, "humidity.offset", "", Signed, AsTyped, kOffset},
    {15, "illuminance.scale", "", TenThousandths, TimesTenThousand, Recommendation{0.2, 6.0, 1}},
    {16, "illuminance.offset", "", Signed, AsTyped, kOffset},
    {17, "pressure.offset", "", Signed, AsTyped, kOffset},
    {18, "wind_direction.voltage_low", "", Integer, AsTyped, Recommendation{0, 10000, 400}},
    {19, "wind_direction.voltage_high", "", Integer, AsTyped, Recommendation{1000, 65534, 2000}},
    {20, "wind_direction.range_low", "", Integer, AsTyped, Recommendation{0, 1000, 0}},
    {21, "wind_direction.range_high", "", Integer, AsTyped, Recommendation{1000, 65000, 3600}},
    {22, "", "", NotShown, NeverWritten},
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

RegisterKind registerKind(int reg)
{
    if (reg >= 0 && reg < kMeasurementCount)
        return RegisterKind::Measurement;
    if (reg >= kFirstParameterRegister && reg < kFirstParameterRegister + kParameterCount)
        return RegisterKind::Parameter;
    return RegisterKind::Spare;
}

int indexInKind(int reg)
{
    return registerKind(reg) == RegisterKind::Parameter ? reg - kFirstParameterRegister : reg;
}

const RegisterEntry* parameterEntry(int index)
{
    if (index < 0 || index >= kParameterCount)
        return nullptr;
    return registerEntry(kFirstParameterRegister + index);
}

const RegisterEntry* measurementEntry(int index)
{
    if (index < 0 || index >= kMeasurementCount)
        return nullptr;
    return registerEntry(index);
}

const RegisterEntry* parameterNamed(QStringView name)
{
    for (int index = 0; index < kParameterCount; ++index) {
        const RegisterEntry* entry = parameterEntry(index);
        if (name == QLatin1String(entry->name))
            return entry;
    }
    return nullptr;
}

QString parameterName(int index)
{
    const RegisterEntry* entry = parameterEntry(index);
    return entry ? QString::fromUtf8(entry->name) : QString();
}

QString displayText(DisplayRule rule, int value, const QLocale& locale)
{
    if (rule == DisplayRule::NotShown)
        return {};
    const ExactDecimal exact = ruleExact(rule, value);
    return fixedPointText(exact.digits, exact.decimals, locale);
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
