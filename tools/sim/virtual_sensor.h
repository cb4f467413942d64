#pragma once

#include "register_bank.h"

#include "protocol/request_description.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sim {

// The sensor's side of the bus: takes one whole request frame and gives the
// reply, or nothing when the device keeps silent (bad CRC, another address,
// a frame too short to be a request).
class VirtualSensor {
public:
    // The address the device answers at, 1 to 247.
    explicit VirtualSensor(std::uint8_t address = 1);

    std::uint8_t address() const { return m_address; }
    RegisterBank& registers() { return m_registers; }
    const RegisterBank& registers() const { return m_registers; }

    std::optional<std::vector<std::uint8_t>> handleRequest(std::span<const std::uint8_t> frame);

    // From now on, refuse every request it would answer with this Modbus
    // exception code (none: answer normally).
    void setRefusal(std::optional<std::uint8_t> exceptionCode) { m_refusal = exceptionCode; }
    // Refuse writes to one parameter register, as a sensor that rejects a value.
    void setRefusedWrite(std::optional<int> reg) { m_refusedWrite = reg; }

    // Sensors differ in how they answer the address query: from address 250
    // with byte 2 = 1 ("FA 25 01 07"), or from their own address with byte 2
    // = 2 ("07 25 02 07"). Either is six bytes with the address in byte 3.
    void setAddressAnswerFromOwnAddress(bool own) { m_addressAnswerFromOwnAddress = own; }

private:
    std::vector<std::uint8_t> readRegisters(const RequestDescription& request) const;
    std::vector<std::uint8_t> writeRegister(const RequestDescription& request, std::span<const std::uint8_t> frame);
    std::vector<std::uint8_t> addressReply() const;
    static std::vector<std::uint8_t> exceptionReply(std::uint8_t address, std::uint8_t function, std::uint8_t code);

    std::uint8_t m_address;
    std::optional<std::uint8_t> m_refusal;
    std::optional<int> m_refusedWrite;
    bool m_addressAnswerFromOwnAddress = false;
    RegisterBank m_registers;
};

}  // namespace sim
