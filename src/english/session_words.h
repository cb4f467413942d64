#pragma once

#include "bus/bus_poller.h"
#include "bus/session_failure.h"

#include <QString>

#include <chrono>

// The bus layer's values in the English of the command line and the bridge's log.

// "no reply within 500 ms (3 tries)", "the device refused it: exception 2 (illegal data address)".
QString requestFailureText(const RequestFailure& failure);
// What became of an operation: the request's failure, or which of its steps failed and how.
QString sessionFailureText(const SessionFailure& failure);

// "a round of 10 sensors took 2310 ms, longer than the period of 1000 ms;
// rounds whose whole period has passed are skipped (said once)".
QString roundsSkippedText(std::size_t sensors, std::chrono::milliseconds took, std::chrono::milliseconds period);
// "1 sensor", "10 sensors".
QString sensorCountText(std::size_t sensors);
