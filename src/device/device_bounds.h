#pragma once

#include <algorithm>
#include <array>

// The sensor's plain bounds, in one place and with no Qt, so that every face
// and the virtual sensor hold the same ones. Each face words a breach in its
// own language.

// An address on the bus is 1 to 247, as Modbus has it; a new address given
// to the sensor is 1 to 35, the sensor's own rule.
inline constexpr int kLowestAddress = 1;
inline constexpr int kHighestBusAddress = 247;
inline constexpr int kHighestNewAddress = 35;

constexpr bool isBusAddress(int address)
{
    return address >= kLowestAddress && address <= kHighestBusAddress;
}

constexpr bool isNewAddress(int address)
{
    return address >= kLowestAddress && address <= kHighestNewAddress;
}

// The baud rates the sensor speaks, slowest first; always 8 data bits, no
// parity, 1 stop bit. 14400 has no termios constant of its own on Linux: the
// serial line sets it as a custom rate.
inline constexpr std::array<int, 4> kSensorBaudRates{4800, 9600, 14400, 19200};

constexpr bool isSensorBaudRate(int baud)
{
    return std::find(kSensorBaudRates.begin(), kSensorBaudRates.end(), baud) != kSensorBaudRates.end();
}

// A measurement query reads 1 to 7 registers: the six measurements and one more.
inline constexpr int kFewestRegisters = 1;
inline constexpr int kMostRegisters = 7;

// The polling period in milliseconds, for the window, watch and the bridge alike.
inline constexpr int kShortestPeriodMs = 50;
inline constexpr int kLongestPeriodMs = 60000;

// How long a master waits for a reply, in milliseconds, and how many more
// times it asks after a timeout or a damaged reply: for watch, the other
// commands and the bridge alike.
inline constexpr int kShortestTimeoutMs = 1;
inline constexpr int kLongestTimeoutMs = 60000;
inline constexpr int kMostRetries = 10;

constexpr bool isRetryCount(long long retries)
{
    return retries >= 0 && retries <= kMostRetries;
}
