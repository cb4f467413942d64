#include "virtual_sensor.h"

#include "device/device_bounds.h"
#include "protocol/crc16.h"

namespace sim {

namespace {

constexpr std::uint8_t kReadHolding = kReadHoldingRegisters;
constexpr std::uint8_t kReadInput = kReadInputRegisters;
constexpr std::uint8_t kWriteSingle = kWriteSingleRegister;
// The device's own query: whatever its address, it answers this at address
// 250 with the address it has.
constexpr std::uint8_t kAddressQuery = kAddressQueryFunction;
constexpr std::uint8_t kAddressQueryTarget = kAddressQuerySlave;

constexpr std::uint8_t kIllegalFunction = 1;
constexpr std::uint8_t kIllegalAddress = 2;
constexpr std::uint8_t kIllegalValue = 3;

// Parameters are written at 0x0A00 + their read register, the address at 0x0B00.
constexpr int kParameterWriteOffset = kParameterWriteBase;
constexpr int kFirstParameterWrite = kParameterWriteOffset + kFirstParameterRegister;
constexpr int kLastParameterWrite = kFirstParameterWrite + kParameterCount - 1;

// Every request of a read or a write is address, function, two 16-bit fields, CRC.
constexpr std::size_t kRequestLength = 8;
constexpr std::size_t kShortestFrame = 4;

int wordAt(std::span<const std::uint8_t> frame, std::size_t index)
{
    return frame[index] << 8 | frame[index + 1];
}

std::vector<std::uint8_t> withCrc(std::vector<std::uint8_t> frame)
{
    appendCrc(frame);
    return frame;
}

}  // namespace

VirtualSensor::VirtualSensor(std::uint8_t address)
    : m_address(address)
{
}

std::optional<std::vector<std::uint8_t>> VirtualSensor::handleRequest(std::span<const std::uint8_t> frame)
{
    if (frame.size() < kShortestFrame || !crcChecks(frame))
        return std::nullopt;
    const std::uint8_t address = frame[0];
    const std::uint8_t function = frame[1];
    if (address == kAddressQueryTarget && function == kAddressQuery) {
        if (m_refusal)
            return withCrc({kAddressQueryTarget, static_cast<std::uint8_t>(kAddressQuery | 0x80), *m_refusal});
        return addressReply();
    }
    if (address != m_address)
        return std::nullopt;
    if (m_refusal)
        return exceptionReply(function, *m_refusal);

    switch (function) {
    case kReadHolding:
    case kReadInput:
        return readRegisters(frame);
    case kWriteSingle:
        return writeRegister(frame);
    default:
        return exceptionReply(function, kIllegalFunction);
    }
}

std::vector<std::uint8_t> VirtualSensor::readRegisters(std::span<const std::uint8_t> frame) const
{
    const std::uint8_t function = frame[1];
    if (frame.size() != kRequestLength)
        return exceptionReply(function, kIllegalValue);
    const int start = wordAt(frame, 2);
    const int count = wordAt(frame, 4);
    if (count < 1 || count > kRegisterCount)
        return exceptionReply(function, kIllegalValue);
    if (start + count > kRegisterCount)
        return exceptionReply(function, kIllegalAddress);

    std::vector<std::uint8_t> reply{m_address, function, static_cast<std::uint8_t>(2 * count)};
    for (int reg = start; reg < start + count; ++reg) {
        const std::uint16_t value = m_registers.value(reg);
        reply.push_back(static_cast<std::uint8_t>(value >> 8));
        reply.push_back(static_cast<std::uint8_t>(value & 0xFF));
    }
    return withCrc(std::move(reply));
}

std::vector<std::uint8_t> VirtualSensor::writeRegister(std::span<const std::uint8_t> frame)
{
    if (frame.size() != kRequestLength)
        return exceptionReply(kWriteSingle, kIllegalValue);
    const int reg = wordAt(frame, 2);
    const int value = wordAt(frame, 4);
    // A successful write answers with the request itself.
    const std::vector<std::uint8_t> echo(frame.begin(), frame.end());

    if (reg >= kFirstParameterWrite && reg <= kLastParameterWrite) {
        if (m_refusedWrite == reg - kParameterWriteOffset)
            return exceptionReply(kWriteSingle, kIllegalValue);
        m_registers.setValue(reg - kParameterWriteOffset, static_cast<std::uint16_t>(value));
        return echo;
    }
    if (reg == kAddressRegister) {
        if (!isBusAddress(value))
            return exceptionReply(kWriteSingle, kIllegalValue);
        // The echo still carries the old address; the new one holds from the next request.
        m_address = static_cast<std::uint8_t>(value);
        return echo;
    }
    return exceptionReply(kWriteSingle, kIllegalAddress);
}

std::vector<std::uint8_t> VirtualSensor::addressReply() const
{
    if (m_addressAnswerFromOwnAddress)
        return withCrc({m_address, kAddressQuery, 2, m_address});
    return withCrc({kAddressQueryTarget, kAddressQuery, 1, m_address});
}

std::vector<std::uint8_t> VirtualSensor::exceptionReply(std::uint8_t function, std::uint8_t code) const
{
    return withCrc({m_address, static_cast<std::uint8_t>(function | 0x80), code});
}

}  // namespace sim
