#include "bridge/sensor_model.h"

#include "device/device_rules.h"
#include "device/sensor_operations.h"
#include "protocol/register_map.h"

#include <algorithm>

namespace {

// The rates the sensor's line can be set to, as the window offers them.
constexpr std::array<int, 4> kSensorBauds{4800, 9600, 14400, 19200};

// The register map's display rule as an exact value: how many decimals the
// window shows, and by what power of ten the register value is scaled first.
PhysicalValue valueByRule(DisplayRule rule, int registerValue)
{
    switch (rule) {
    case DisplayRule::Hundredths: return {registerValue, 2};
    case DisplayRule::Tenths: return {registerValue, 1};
    case DisplayRule::TenThousandths: return {registerValue, 4};
    case DisplayRule::TimesTen: return {std::int64_t{registerValue} * 10, 0};
    case DisplayRule::Signed: return {signedRegisterValue(registerValue), 0};
    case DisplayRule::Integer:
    case DisplayRule::NotShown: break;
    }
    return {registerValue, 0};
}

std::int64_t powerOfTen(int exponent)
{
    std::int64_t power = 1;
    for (int i = 0; i < exponent; ++i)
        power *= 10;
    return power;
}

}  // namespace

bool isBusAddress(std::int64_t address)
{
    return address >= kLowestAddress && address <= kHighestBusAddress;
}

bool isSensorBaud(std::int64_t baud)
{
    return std::find(kSensorBauds.begin(), kSensorBauds.end(), baud) != kSensorBauds.end();
}

QString sensorBaudsText()
{
    QString text;
    for (std::size_t i = 0; i < kSensorBauds.size(); ++i) {
        if (i > 0)
            text += i + 1 == kSensorBauds.size() ? QStringLiteral(" or ") : QStringLiteral(", ");
        text += QString::number(kSensorBauds[i]);
    }
    return text;
}

int lowestBusAddress()
{
    return kLowestAddress;
}

int highestBusAddress()
{
    return kHighestBusAddress;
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
    return valueByRule(measurementEntry(int(quantity))->display, 0).decimals;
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

RequestFrame measurementRead(std::uint8_t address)
{
    return measurementReadRequest(address);
}

PhysicalValues physicalValuesIn(const QByteArray& answer)
{
    const MeasurementValues registers = measurementsIn(answer);
    PhysicalValues values{};
    for (std::size_t i = 0; i < kQuantityCount; ++i)
        values[i] = valueByRule(measurementEntry(int(i))->display, registers[i]);
    return values;
}
