#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>
#include <variant>

// What the sensor takes, in one place. The window and the command-line tool
// hold a request to these rules and word a breach each in its own language.

// A measurement query reads 1 to 7 registers: the six measurements and one more.
inline constexpr int kFewestRegisters = 1;
inline constexpr int kMostRegisters = 7;

// An address on the bus is 1 to 247; a new address given to the sensor is
// 1 to 35.
inline constexpr int kLowestAddress = 1;
inline constexpr int kHighestNewAddress = 35;
inline constexpr int kHighestBusAddress = 247;

constexpr bool isNewAddress(int address)
{
    return address >= kLowestAddress && address <= kHighestNewAddress;
}

// Why a typed value cannot be written to a parameter.
enum class WriteProblem {
    NoSuchParameter,  // the index is not 0 to 15
    ReadOnly,         // the register map marks the parameter read only
    NotAValue,        // not a number from -65535 to 65535 whose register value fits 0 to 65535
};

// The register value a typed number is written as, by the parameter's write
// rule (register map): the number from -65535 to 65535, x10000 for a scale,
// +65535 when negative, rounded, in 0 to 65535.
std::variant<std::uint16_t, WriteProblem> parameterWriteValueOf(const QString& typed, int index,
                                                                const QLocale& locale = QLocale());
