#include "bridge/sensor_model.h"

#include "device/device_bounds.h"
#include "protocol/register_map.h"

#include <limits>

namespace {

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
    return QString::fromUtf8(measurementEntry(int(quantity))->units.homeAssistant);
}

int quantityBaseExponent(Quantity quantity)
{
    return measurementEntry(int(quantity))->units.baseExponent;
}

int quantityDecimals(Quantity quantity)
{
    return measurementEntry(int(quantity))->decimals();
}

PhysicalValues physicalValuesOf(const MeasurementValues& measurements)
{
    PhysicalValues values{};
    for (std::size_t i = 0; i < kQuantityCount; ++i) {
        // A whole answer carries all six; a value it lacked reads as 0.
        values[i] = measurements[i] ? measurements[i]->value : measurementEntry(int(i))->exact(0);
    }
    return values;
}

const char* failureKindName(FailureKind kind)
{
    switch (kind) {
    case FailureKind::Timeout: return "timeout";
    case FailureKind::Damaged: return "damaged";
    case FailureKind::Exception: return "exception";
    case FailureKind::LineNotQuiet: return "line_not_quiet";
    case FailureKind::Port: return "port";
    case FailureKind::Flood: return "flood";
    }
    return "unknown";
}

const char* busStateName(BusState state)
{
    switch (state) {
    case BusState::Up: return "up";
    case BusState::LineDown: return "line_down";
    case BusState::NobodyAnswers: return "nobody_answers";
    }
    return "unknown";
}
