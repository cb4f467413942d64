#pragma once

#include "device/parameter_write.h"
#include "device/sensor_operations.h"
#include "link/rtu_master.h"
#include "protocol/reply_scan.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

// The six measurements of one reading.
struct Reading {
    int address = 0;                             // the sensor's
    std::chrono::system_clock::time_point time;  // when its request left
    MeasurementValues values{};
};

// What an operation gives: its value, or one line saying what went wrong.
template <typename T>
struct Outcome {
    std::optional<T> value;
    QString failure;

    static Outcome done(T v) { return {std::move(v), {}}; }
    static Outcome failed(QString why) { return {std::nullopt, std::move(why)}; }
};

// The device's operations run through the master, one or two requests
// each; every failure becomes one English line.
class SensorSession {
public:
    SensorSession(RtuMaster& master, std::uint8_t address);

    Outcome<Reading> readMeasurements();
    Outcome<std::vector<ParameterValue>> readParameters();
    Outcome<ParameterValue> readParameter(int index);
    // Writes the register value to parameter `index`, then reads the
    // parameter back; a value read back other than the one written is a failure.
    Outcome<ParameterValue> writeParameter(int index, std::uint16_t registerValue);
    // Runs each step of `write` that is left; what the verdict is, in the tool's words.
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
    // What went wrong with a transaction that got no answer, in one line.
    QString failureOf(const Transaction& transaction) const;
    // The reply that answers the request, or what happened instead.
    Outcome<Transaction> exchange(const SensorRequest& request);

    RtuMaster& m_master;
    std::uint8_t m_address;
    Transaction::Result m_lastResult = Transaction::Result::NoReply;
};
