#include "protocol/number_text.h"

#include <cmath>

namespace {

std::optional<double> readInLocale(const QString& text, QLocale locale)
{
    // A group separator is refused in any locale: "1,000" or "1.000,5" is a
    // typing slip, not a thousand.
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<double> readNumber(const QString& text, const QLocale& locale)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (const auto value = readInLocale(trimmed, locale))
        return value;
    // A point is accepted as the decimal separator whatever the locale.
    return readInLocale(trimmed, QLocale::c());
}

bool readsAsNumber(const QString& text, const QLocale& locale)
{
    return readNumber(text, locale).has_value();
}

double wholePart(double value)
{
    return std::floor(value);
}

double nearestEven(double value)
{
    // Done by hand rather than with the floating-point rounding mode, so that
    // no global setting can change it.
    const double below = std::floor(value);
    const double fraction = value - below;
    if (fraction < 0.5)
        return below;
    if (fraction > 0.5)
        return below + 1.0;
    return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

std::optional<std::uint8_t> byteValue(double wholeNumber)
{
    if (!(wholeNumber >= 0.0 && wholeNumber <= 255.0))
        return std::nullopt;
    return static_cast<std::uint8_t>(wholeNumber);
}

std::optional<std::uint8_t> byteFromWholePart(const QString& text, const QLocale& locale)
{
    const auto value = readNumber(text, locale);
    if (!value)
        return std::nullopt;
    return byteValue(wholePart(*value));
}

std::optional<std::uint8_t> byteFromNearest(const QString& text, const QLocale& locale)
{
    const auto value = readNumber(text, locale);
    if (!value)
        return std::nullopt;
    return byteValue(nearestEven(*value));
}

QString fixedPointText(std::int64_t value, int decimals, const QLocale& locale)
{
    if (decimals <= 0)
        return integerText(value);

    // Integer arithmetic throughout, so that 65535 / 10000 prints as 6.5535
    // and never as a binary fraction's nearest neighbour.
    std::uint64_t divisor = 1;
    for (int i = 0; i < decimals; ++i)
        divisor *= 10;
    const std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);

    QString text;
    if (value < 0)
        text += QLatin1Char('-');
    text += QString::number(magnitude / divisor);
    text += locale.decimalPoint();
    text += QString::number(magnitude % divisor).rightJustified(decimals, QLatin1Char('0'));
    return text;
}

QString integerText(std::int64_t value)
{
    return QString::number(static_cast<qint64>(value));
}
