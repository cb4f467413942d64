#include "cli/sensor_names.h"

namespace {

constexpr std::array<MeasurementName, kMeasurementCount> kMeasurements{{
    {0, "temperature", "℃"},
    {1, "humidity", "%Rh"},
    {2, "illuminance", "Lux"},
    {3, "pressure", "kPa"},
    {4, "wind_speed", "m/s"},
    {5, "wind_direction", "°"},
}};

// By parameter index, as the window's rows are numbered.
constexpr std::array<const char*, kParameterCount> kParameterNames{
    "wind_speed.voltage",          // read only: the window hides its write button
    "wind_speed.scale",
    "wind_speed.offset",
    "wind_speed.voltage_low",
    "wind_speed.voltage_high",
    "wind_speed.range_low",
    "wind_speed.range_high",
    "temperature.offset",
    "humidity.offset",
    "illuminance.scale",
    "illuminance.offset",
    "pressure.offset",
    "wind_direction.voltage_low",
    "wind_direction.voltage_high",
    "wind_direction.range_low",
    "wind_direction.range_high",
};

}  // namespace

const std::array<MeasurementName, kMeasurementCount>& measurementNames()
{
    return kMeasurements;
}

QString parameterName(int index)
{
    if (index < 0 || index >= kParameterCount)
        return {};
    return QString::fromLatin1(kParameterNames[static_cast<std::size_t>(index)]);
}

std::optional<int> parameterIndexOf(const QString& word)
{
    bool isNumber = false;
    const int index = word.toInt(&isNumber, 10);
    if (isNumber && !word.startsWith(QLatin1Char('+')))
        return index >= 0 && index < kParameterCount ? std::optional<int>(index) : std::nullopt;
    for (int i = 0; i < kParameterCount; ++i) {
        if (word == QLatin1String(kParameterNames[static_cast<std::size_t>(i)]))
            return i;
    }
    return std::nullopt;
}
