#pragma once

#include "protocol/exact_decimal.h"
#include "protocol/register_numbers.h"

#include <QLocale>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// How a register's value becomes text in the window.
enum class DisplayRule {
    Hundredths,      // value / 100, "#0.00"
    Tenths,          // value / 10, "#0.0"
    TenThousandths,  // value / 10000, "#0.0000"
    TimesTen,        // value * 10, integer
    Integer,         // value, integer
    Signed,          // value above 32768 less 65535, integer
    NotShown,
};

// How a typed value becomes the register's value on a write.
enum class WriteRule {
    AsTyped,
    TimesTenThousand,
    NeverWritten,
};

// The sensor reads back negatives as value - 65535, matching how we write them.
constexpr int signedRegisterValue(int value)
{
    // Threshold 32768 and 65535, not 32767 and 65536: the inverse of the
    // write rule, which adds 65535 to a negative number.
    return value > 32768 ? value - 65535 : value;
}

// The physical value of a register's value by a display rule, in the unit
// the window shows beside it, kept exact with the decimals the window shows:
// 2534 by /100 is 2534 hundredths, 25.34 ℃. Integer arithmetic only, so the
// value and the window's text never disagree.
constexpr ExactDecimal ruleExact(DisplayRule rule, int value)
{
    switch (rule) {
    case DisplayRule::Hundredths: return {value, 2};
    case DisplayRule::Tenths: return {value, 1};
    case DisplayRule::TenThousandths: return {value, 4};
    case DisplayRule::TimesTen: return {std::int64_t{value} * 10, 0};
    case DisplayRule::Integer: return {value, 0};
    case DisplayRule::Signed: return {signedRegisterValue(value), 0};
    case DisplayRule::NotShown: break;
    }
    return {};
}

// The decimals a display rule shows: the physical value's resolution.
constexpr int ruleDecimals(DisplayRule rule)
{
    return ruleExact(rule, 0).decimals;
}

// What the sensor's maker recommends for a parameter, in the units the
// window shows: the range and, where one is given, the factory value. Nothing
// holds a typed value to it; the window's hints say it.
struct Recommendation {
    double lowest = 0;
    double highest = 0;
    std::optional<double> factoryValue;
};

// How a measurement is named outside the window: its SI symbol, the power of
// ten from that unit to the base unit Prometheus wants (kPa to pascals is
// 10^3, % to a ratio 10^-2), and the unit Home Assistant is told.
struct QuantityUnits {
    const char* symbol = "";         // UTF-8: "°C", "%", "lx", "kPa", "m/s", "°"
    int baseExponent = 0;            // value × 10^baseExponent is in the base unit
    const char* homeAssistant = "";  // UTF-8
};

// What a register holds: one of the six measurements, one of the sixteen
// calibration parameters, or the spare register that rides along in the read
// of all parameters.
enum class RegisterKind { Spare, Measurement, Parameter };

// The one description of a sensor register. Every face (the window, the
// command-line tool, the bridge) takes names, units and rules from here.
struct RegisterEntry {
    int reg;           // register number as read, 0 to 22
    const char* name;  // machine name: "temperature", "wind_speed.scale"; empty for the spare register
    const char* unit;  // as the window's text shows it ("℃", "%Rh"), UTF-8; empty where the value has none
    DisplayRule display;
    WriteRule write;
    std::optional<Recommendation> recommended{};  // parameters only
    QuantityUnits units{};                        // measurements only

    // Read only: the sensor's measurements, and the one parameter that is
    // never written.
    constexpr bool readOnly() const { return write == WriteRule::NeverWritten; }
    // The physical value of the register's value, and the decimals it is shown with.
    constexpr ExactDecimal exact(int registerValue) const { return ruleExact(display, registerValue); }
    constexpr int decimals() const { return ruleDecimals(display); }
};

const std::array<RegisterEntry, kRegisterCount>& registerMap();

RegisterKind registerKind(int reg);
// Measurements count from register 0, parameters from register 6.
int indexInKind(int reg);

// The entry of a register number, or nullptr past the map.
const RegisterEntry* registerEntry(int reg);
// The entry of parameter index 0 to 15, or nullptr.
const RegisterEntry* parameterEntry(int index);
// The entry of measurement index 0 to 5, or nullptr.
const RegisterEntry* measurementEntry(int index);
// The parameter of that machine name, or nullptr.
const RegisterEntry* parameterNamed(QStringView name);
// "illuminance.scale" for index 9; empty past the parameters.
QString parameterName(int index);

// The window's text of a register's value: its exact value with the
// locale's decimal separator; empty for the register it does not show.
QString displayText(DisplayRule rule, int value, const QLocale& locale = QLocale());

// The write rule: the typed text read as a single-precision number, range
// -65535 to 65535 tested before scaling, x10000 for the scale factors, then
// +65535 when negative, then the nearest whole number (halves to even).
// Nothing when the text is not a number or the result does not fit 16 bits.
std::optional<std::uint16_t> parameterWriteValue(const QString& text, int index,
                                                 const QLocale& locale = QLocale());
