#pragma once

#include <cstdint>
#include <span>

// Which of the sensor's requests a frame is: the inverse of building it.
// Plain C++ with no Qt, so that the virtual sensor reads requests with it too.
enum class RequestOperation {
    MeasurementRead,     // a read that starts at a measurement register: start, count
    ParameterBlockRead,  // every parameter at once, registers 6 to 22
    ParameterRead,       // one parameter: parameterIndex
    ParameterWrite,      // one parameter: parameterIndex, value (the register value)
    AddressQuery,        // the sensor's own query to address 250
    AddressChange,       // value: the new address
    RegisterRead,        // any other read: start, count
    RegisterWrite,       // a write to a register the sensor keeps nothing in: start, value
    Malformed,           // not the eight bytes of a read or a write
};

struct RequestDescription {
    RequestOperation operation = RequestOperation::Malformed;
    std::uint8_t address = 0;
    std::uint8_t function = 0;
    int start = 0;            // a read's first register; the register a write goes to
    int count = 0;            // a read's number of registers
    int parameterIndex = -1;  // the parameter read or written, 0 to 15
    std::uint16_t value = 0;  // a write's register value; the new address of an address change

    bool operator==(const RequestDescription&) const = default;
};

// What a request frame asks, address to CRC; the CRC is not checked. The
// sensor reads its query by address and function alone. Any function but a
// write of one register reads registers, as the reply scanner takes it.
RequestDescription describeRequest(std::span<const std::uint8_t> frame);
