#pragma once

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

enum class FieldKind { None, Measurement, Parameter };

struct RegisterEntry {
    int reg;              // register number as read, 0 to 22
    FieldKind field;      // txtValue(index) or txtsetValue(index)
    int index;            // field index; parameter index = register - 6
    DisplayRule display;
    WriteRule write;
    const char* hint;     // hint text beside the field, or nullptr
    bool visible;         // whether the row is shown in the window
};

const std::array<RegisterEntry, kRegisterCount>& registerMap();

// The entry of a register number, or nullptr past the map.
const RegisterEntry* registerEntry(int reg);
// The entry of parameter index 0 to 15, or nullptr.
const RegisterEntry* parameterEntry(int index);

// The sensor reads back negatives as value - 65535, matching how we write them.
int signedRegisterValue(int value);

QString displayText(DisplayRule rule, int value, const QLocale& locale = QLocale());

// The write rule: the typed text read as a single-precision number, range
// -65535 to 65535 tested before scaling, x10000 for the scale factors, then
// +65535 when negative, then the nearest whole number (halves to even).
// Nothing when the text is not a number or the result does not fit 16 bits.
std::optional<std::uint16_t> parameterWriteValue(const QString& text, int index,
                                                 const QLocale& locale = QLocale());
