#pragma once

#include "bus/session_failure.h"
#include "device/answer_values.h"
#include "device/parameter_write.h"
#include "device/sensor_operations.h"
#include "link/rtu_master.h"

#include <chrono>
#include <cstdint>
#include <vector>

// The six measurements of one reading.
struct Reading {
    int address = 0;                             // the sensor's
    std::chrono::system_clock::time_point time;  // when its request left
    MeasurementValues values{};
};

// The device's operations run through the master, one or two requests
// each; each answers with its value or, as a value, why not.
class SensorSession {
public:
    SensorSession(RtuMaster& master, std::uint8_t address);

    Outcome<Reading> readMeasurements();
    Outcome<std::vector<ParameterValue>> readParameters();
    Outcome<ParameterValue> readParameter(int index);
    // Writes the register value to parameter `index`, then reads the
    // parameter back; a value read back other than the one written is a failure.
    Outcome<ParameterValue> writeParameter(int index, std::uint16_t registerValue);
    // Runs each step of `write` that is left.
    Outcome<ParameterValue> runWrite(ParameterWrite& write);
    // Through the device's own query to address 250, whatever its address.
    Outcome<int> queryAddress();
    // Moves the device to `newAddress`, then asks for a reading there.
    Outcome<int> changeAddress(std::uint8_t newAddress);

    std::uint8_t address() const { return m_address; }
    bool portFailed() const { return m_master.portFailed(); }
    // How the last request ended: a scan tells silence (nobody there) from
    // a damaged or refused answer (somebody there).
    Transaction::Result lastResult() const { return m_lastResult; }
    // A stop came while a request waited; it was abandoned.
    bool stopped() const { return m_master.stopped(); }

private:
    RequestFailure failureOf(Transaction transaction) const;
    Transaction transact(const SensorRequest& request);

    RtuMaster& m_master;
    std::uint8_t m_address;
    Transaction::Result m_lastResult = Transaction::Result::NoReply;
};
