#include "bridge/metrics_text.h"

#include "tv4182e_version.h"

namespace {

// Read in the background: every HELP says so, since a scrape asks nothing
// of the sensors and a value may be up to a round old.
constexpr char kPolled[] = " From the bridge's background polling, not read at the scrape.";

// Each value in the base unit its name ends in; the power of ten that takes
// it there is the register map's (quantityBaseExponent).
struct ValueMetric {
    Quantity quantity;
    const char* name;
    const char* help;
};

constexpr ValueMetric kValueMetrics[] = {
    {Quantity::Temperature, "tv4182e_temperature_celsius", "Air temperature at the last reading, in degrees Celsius."},
    {Quantity::Humidity, "tv4182e_relative_humidity_ratio", "Relative humidity at the last reading, 0 to 1."},
    {Quantity::Illuminance, "tv4182e_illuminance_lux", "Illuminance at the last reading, in lux."},
    {Quantity::Pressure, "tv4182e_air_pressure_pascals", "Air pressure at the last reading, in pascals."},
    {Quantity::WindSpeed, "tv4182e_wind_speed_meters_per_second", "Wind speed at the last reading, in metres per second."},
    {Quantity::WindDirection, "tv4182e_wind_direction_degrees", "Wind direction at the last reading, in degrees."},
};

class Exposition {
public:
    void family(const char* name, const char* type, const char* help, bool polled = true)
    {
        m_text += QByteArray("# HELP ") + name + ' ' + help + (polled ? kPolled : "") + "\n# TYPE " + name + ' ' + type + '\n';
    }
    void sample(const char* name, const SensorRegistry::Key& sensor, const QByteArray& value, const QByteArray& moreLabels = {})
    {
        m_text += QByteArray(name) + "{bus=\"" + sensor.first.toUtf8() + "\",address=\"" + QByteArray::number(sensor.second)
                  + '"' + moreLabels + "} " + value + '\n';
    }
    void busSample(const char* name, const QString& bus, const QByteArray& value)
    {
        m_text += QByteArray(name) + "{bus=\"" + bus.toUtf8() + "\"} " + value + '\n';
    }
    void line(const QByteArray& text) { m_text += text + '\n'; }
    QByteArray text() const { return m_text; }

private:
    QByteArray m_text;
};

QByteArray secondsText(std::chrono::system_clock::time_point time)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return ExactDecimal{ms, 3}.text().toLatin1();
}

}  // namespace

QByteArray metricsText(const SensorRegistry& registry, std::optional<bool> mqttConnected)
{
    Exposition out;
    for (const ValueMetric& metric : kValueMetrics) {
        out.family(metric.name, "gauge", metric.help);
        for (const auto& [key, sensor] : registry.sensors()) {
            if (sensor.last && sensor.availability != Availability::Offline)
                out.sample(metric.name, key,
                           sensor.last->values[std::size_t(metric.quantity)]
                               .scaled(quantityBaseExponent(metric.quantity))
                               .text()
                               .toLatin1());
        }
    }
    out.family("tv4182e_sensor_up", "gauge",
               "1 while the sensor answers; 0 once 3 readings in a row went without an answer, or before its first.");
    for (const auto& [key, sensor] : registry.sensors())
        out.sample("tv4182e_sensor_up", key, sensor.availability == Availability::Online ? "1" : "0");
    out.family("tv4182e_requests_total", "counter", "Readings asked of the sensor, one a round it was due.");
    for (const auto& [key, sensor] : registry.sensors())
        out.sample("tv4182e_requests_total", key, QByteArray::number(qulonglong(sensor.requests)));
    out.family("tv4182e_request_failures_total", "counter",
               "Readings that got no good answer after every try, by reason: timeout (no reply), damaged, "
               "exception (the sensor refused), line_not_quiet, port (the line was down or failed), flood (more bytes came than any reply could be).");
    for (const auto& [key, sensor] : registry.sensors()) {
        for (const FailureKind reason : kFailureKinds)
            out.sample("tv4182e_request_failures_total", key, QByteArray::number(qulonglong(sensor.failures[std::size_t(reason)])),
                       QByteArray(",reason=\"") + failureKindName(reason) + '"');
    }
    out.family("tv4182e_last_success_timestamp_seconds", "gauge", "When the sensor's last good reading was asked for, in Unix time.");
    for (const auto& [key, sensor] : registry.sensors()) {
        if (sensor.lastSuccess)
            out.sample("tv4182e_last_success_timestamp_seconds", key, secondsText(*sensor.lastSuccess));
    }
    out.family("tv4182e_bus_up", "gauge",
               "1 while the bus's line is open and at least one of its sensors answered in its last round; "
               "0 when the line is down, or open with no sensor answering (a gateway whose RS-485 side is dead).");
    for (const auto& [bus, record] : registry.buses())
        out.busSample("tv4182e_bus_up", bus, record.state == BusState::Up ? "1" : "0");
    out.family("tv4182e_bus_line_open", "gauge",
               "1 while the bus's line (its serial device, or its connection to a gateway) is open.");
    for (const auto& [bus, record] : registry.buses())
        out.busSample("tv4182e_bus_line_open", bus,
                      record.state && record.state != BusState::LineDown ? "1" : "0");
    out.family("tv4182e_bus_rounds_skipped_total", "counter",
               "Rounds of readings skipped because the round before took a whole period longer than its own.");
    for (const auto& [bus, record] : registry.buses())
        out.busSample("tv4182e_bus_rounds_skipped_total", bus, QByteArray::number(qulonglong(record.roundsSkipped)));
    out.family("tv4182e_bus_round_duration_seconds", "gauge", "How long the bus's last round of readings took.");
    for (const auto& [bus, record] : registry.buses()) {
        if (record.state)
            out.busSample("tv4182e_bus_round_duration_seconds", bus, ExactDecimal{record.roundTime.count(), 3}.text().toLatin1());
    }
    if (mqttConnected) {
        out.family("tv4182e_mqtt_connected", "gauge", "1 while the bridge is connected to its MQTT broker.", false);
        out.line(QByteArray("tv4182e_mqtt_connected ") + (*mqttConnected ? "1" : "0"));
    }
    out.family("tv4182e_build_info", "gauge", "The bridge's version, as a label; always 1.", false);
    out.line(QByteArray("tv4182e_build_info{version=\"") + kProgramVersion + "\"} 1");
    return out.text();
}
