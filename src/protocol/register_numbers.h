#pragma once

#include <cstdint>

// Where the sensor keeps what, by register number, and the function codes
// it answers: plain numbers with no Qt, shared with the virtual sensor.
// Registers 0 to 5 hold the measurements, 6 to 21 the sixteen calibration
// parameters (index = register - 6); register 22 rides along in the read of
// all parameters.
inline constexpr int kRegisterCount = 23;
inline constexpr int kMeasurementCount = 6;
inline constexpr int kFirstParameterRegister = 6;
inline constexpr int kParameterCount = 16;
inline constexpr int kParameterBlockRegisterCount = 17;  // registers 6 to 22

inline constexpr std::uint16_t kParameterWriteBase = 0x0A00;  // parameter register r is written at 0x0A00 + r
inline constexpr std::uint16_t kAddressRegister = 0x0B00;

inline constexpr std::uint8_t kAddressQuerySlave = 250;  // the sensor answers an address query here whatever its own address
inline constexpr std::uint8_t kAddressQueryFunction = 0x25;
inline constexpr std::uint8_t kReadHoldingRegisters = 3;  // the function code the window's box holds at start-up
inline constexpr std::uint8_t kReadInputRegisters = 4;
inline constexpr std::uint8_t kWriteSingleRegister = 6;
// A refusal answers with the request's function code and this bit set.
inline constexpr std::uint8_t kExceptionFlag = 0x80;
