#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>
#include <optional>

// The values of a parameter that read back as written. The write rule takes
// -65535 to 65535, but the sensor's sign rule and the register's 16 bits fold
// some of them onto others: 65535 written to an offset reads back as 0,
// -32767 as 32768. A face that promises what it wrote (the command-line
// tool's `set`, a calibration profile) takes only the values that survive the
// round trip; the window keeps the write rule alone.

// The span a parameter keeps, in its own units, and the decimals it shows.
struct SettableRange {
    double lowest = 0;
    double highest = 0;
    int decimals = 0;
};

enum class SettableReason {
    Settable,
    ReadOnly,      // the parameter has no write rule
    NotANumber,
    OutOfRange,    // reading it back would show another value, or none fits 16 bits
};

struct SettableValue {
    SettableReason reason = SettableReason::NotANumber;
    // What the write rule makes of the value, when it makes anything (also
    // for a value out of range: what it would have read back as).
    std::optional<std::uint16_t> registerValue;
};

// Signed parameters take -32766 to 32768, unsigned ones 0 to 65535, the
// x10000 scales 0 to 6.5535; nothing for a parameter that is never written.
std::optional<SettableRange> settableRange(int index);

// Whether reading the parameter back after writing `text` by the write rule
// shows that value, rounded to the parameter's decimals (halves to even, as
// the write rule rounds).
SettableValue settableValue(const QString& text, int index, const QLocale& locale = QLocale());
