// Operator texts as numbers and frame bytes, in the C locale and in a locale
// with a decimal comma: whatever is typed, a number read is finite, and every
// byte or register value agrees with the number it came from.
#include "fuzz_check.h"

#include "protocol/number_text.h"
#include "protocol/register_map.h"

#include <QLocale>
#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {


void checkByte(std::optional<std::uint8_t> byte, std::optional<double> number, double (*toWhole)(double))
{
    FUZZ_CHECK(byte.has_value() <= number.has_value());
    if (!number)
        return;
    const double whole = toWhole(*number);
    FUZZ_CHECK(byte.has_value() == (whole >= 0.0 && whole <= 255.0));
    if (byte)
        FUZZ_CHECK(double(*byte) == whole);
}

void checkInLocale(const QString& text, const QLocale& locale)
{
    const std::optional<double> number = readNumber(text, locale);
    FUZZ_CHECK(readsAsNumber(text, locale) == number.has_value());
    if (number) {
        FUZZ_CHECK(std::isfinite(*number));
        // The nearest whole number, and on a tie the even one.
        const double nearest = nearestEven(*number);
        const double distance = std::fabs(nearest - *number);
        FUZZ_CHECK(nearest == std::floor(nearest) && distance <= 0.5);
        if (distance == 0.5)
            FUZZ_CHECK(std::fmod(nearest, 2.0) == 0.0);
    }
    checkByte(byteFromWholePart(text, locale), number, wholePart);
    checkByte(byteFromNearest(text, locale), number, nearestEven);

    // One index past each end as well: those must never give a value.
    for (int index = -1; index <= kParameterCount; ++index) {
        const std::optional<std::uint16_t> value = parameterWriteValue(text, index, locale);
        if (!number || !parameterEntry(index)) {
            FUZZ_CHECK(!value);
            continue;
        }
        // A whole number in range is written as typed, unscaled.
        const bool plainWhole = *number == std::floor(*number) && *number >= 0.0 && *number <= 65535.0;
        if (plainWhole && parameterEntry(index)->write == WriteRule::AsTyped)
            FUZZ_CHECK(value && double(*value) == *number);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    static const QLocale kDecimalComma(QLocale::German, QLocale::Germany);
    checkInLocale(text, QLocale::c());
    checkInLocale(text, kDecimalComma);
    return 0;
}
