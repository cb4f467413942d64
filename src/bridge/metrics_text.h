#pragma once

#include "bridge/sensor_registry.h"

#include <QByteArray>

#include <optional>

// The registry in Prometheus's text exposition format (version 0.0.4):
// each sensor's last values in base units, labelled bus and address, its
// health, and the bridge's. `mqttConnected` is empty when no broker is
// configured.
QByteArray metricsText(const SensorRegistry& registry, std::optional<bool> mqttConnected);

inline constexpr char kMetricsContentType[] = "text/plain; version=0.0.4; charset=utf-8";
