#include "protocol/exact_decimal.h"

#include "protocol/number_text.h"

#include <QLocale>

#include <algorithm>

namespace {

std::int64_t powerOfTen(int exponent)
{
    std::int64_t power = 1;
    for (int i = 0; i < exponent; ++i)
        power *= 10;
    return power;
}

}  // namespace

ExactDecimal ExactDecimal::scaled(int exponent) const
{
    if (exponent >= 0) {
        // Fewer decimals first, zeros only past them: 2.41 by 1 is 24.1, 1.5 by 3 is 1500.
        const int shed = std::min(exponent, decimals);
        return {digits * powerOfTen(exponent - shed), decimals - shed};
    }
    return {digits, decimals - exponent};
}

QString ExactDecimal::text() const
{
    return fixedPointText(digits, decimals, QLocale::c());
}

double ExactDecimal::number() const
{
    return double(digits) / double(powerOfTen(decimals));
}
