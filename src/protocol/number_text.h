#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>
#include <optional>

// Numbers typed by the operator. A text reads as a number when, after
// trimming blanks, it is a finite decimal number with an optional sign, a
// decimal separator of the user's locale or a point, and an optional
// exponent. An empty text is not a number.
std::optional<double> readNumber(const QString& text, const QLocale& locale = QLocale());
bool readsAsNumber(const QString& text, const QLocale& locale = QLocale());

// The largest whole number not above the value: 2.9 gives 2, -0.5 gives -1.
double wholePart(double value);
// The nearest whole number, a half going to the even neighbour: 2.5 gives 2, 3.5 gives 4.
double nearestEven(double value);

// A frame byte from a value, or nothing when it does not fit 0 to 255.
std::optional<std::uint8_t> byteValue(double wholeNumber);
// A frame byte from a text: its whole part, or its nearest whole number.
std::optional<std::uint8_t> byteFromWholePart(const QString& text, const QLocale& locale = QLocale());
std::optional<std::uint8_t> byteFromNearest(const QString& text, const QLocale& locale = QLocale());

// value / 10^decimals as an exact fixed-point text ("#0.00" for 2 decimals):
// 5 with 2 decimals gives "0.05", 65535 with 4 gives "6.5535". The locale
// gives the decimal separator; no group separator is used.
QString fixedPointText(std::int64_t value, int decimals, const QLocale& locale = QLocale());
// A whole number as plain digits, with a hyphen-minus for negatives.
QString integerText(std::int64_t value);
