#include "bridge/sensor_model.h"

#include "device/device_bounds.h"
#include "device/sensor_operations.h"
#include "protocol/register_map.h"

#include <cmath>
#include <limits>

namespace {

std::int64_t powerOfTen(int exponent)
{
    std::int64_t power = 1;
    for (int i = 0; i < exponent; ++i)
        power *= 10;
    return power;
}

// A number of a configuration file as the int the bounds take, or none when it is past any int.
std::optional<int> asInt(std::int64_t number)
{
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(number);
}

}  // namespace

bool takesBusAddress(std::int64_t address)
{
    const std::optional<int> value = asInt(address);
    return value && isBusAddress(*value);
}

bool takesBaudRate(std::int64_t baud)
{
    const std::optional<int> value = asInt(baud);
    return value && isSensorBaudRate(*value);
}

QString quantityName(Quantity quantity)
{
    return QString::fromUtf8(measurementEntry(int(quantity))->name);
}

QString quantityUnit(Quantity quantity)
{
    switch (quantity) {
    case Quantity::Temperature: return QStringLiteral("°C");
    case Quantity::Humidity: return QStringLiteral("%");
    case Quantity::Illuminance: return QStringLiteral("lx");
    case Quantity::Pressure: return QStringLiteral("kPa");
    case Quantity::WindSpeed: return QStringLiteral("m/s");
    case Quantity::WindDirection: return QStringLiteral("°");
    }
    return {};
}

int quantityDecimals(Quantity quantity)
{
    return measurementEntry(int(quantity))->decimals();
}

PhysicalValue PhysicalValue::scaled(int exponent) const
{
    if (exponent >= 0) {
        // Shed decimals first, then add zeros.
        const int shed = std::min(exponent, decimals);
        return {digits * powerOfTen(exponent - shed), decimals - shed};
    }
    return {digits, decimals - exponent};
}

QString PhysicalValue::text() const
{
    if (decimals <= 0)
        return QString::number(digits);
    const std::int64_t magnitude = digits < 0 ? -digits : digits;
    QString figures = QString::number(magnitude).rightJustified(decimals + 1, QLatin1Char('0'));
    figures.insert(figures.size() - decimals, QLatin1Char('.'));
    return digits < 0 ? QLatin1Char('-') + figures : figures;
}

double PhysicalValue::number() const
{
    return double(digits) / double(powerOfTen(decimals));
}

PhysicalValues physicalValuesOf(const MeasurementValues& measurements)
{
    // The model's physical value is exact in the decimals it is shown with
    // (21.29 °C is 2129 hundredths), so the digits come back whole.
    PhysicalValues values{};
    for (std::size_t i = 0; i < kQuantityCount; ++i) {
        const int decimals = quantityDecimals(kQuantities[i]);
        const double value = measurements[i] ? measurements[i]->value : 0.0;
        values[i] = {std::llround(value * double(powerOfTen(decimals))), decimals};
    }
    return values;
}
