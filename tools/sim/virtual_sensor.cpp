#include "virtual_sensor.h"

#include "device/device_bounds.h"
#include "protocol/crc16.h"

namespace sim {

namespace {

constexpr std::uint8_t kReadHolding = kReadHoldingRegisters;
constexpr std::uint8_t kReadInput = kReadInputRegisters;
constexpr std::uint8_t kWriteSingle = kWriteSingleRegister;

constexpr std::uint8_t kIllegalFunction = 1;
constexpr std::uint8_t kIllegalAddress = 2;
constexpr std::uint8_t kIllegalValue = 3;


constexpr std::size_t kShortestFrame = 4;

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
    const RequestDescription request = describeRequest(frame);
    // The device's own query: whatever its address, it answers this at
    // address 250 with the address it has.
    if (request.operation == RequestOperation::AddressQuery) {
        if (m_refusal)
            return exceptionReply(kAddressQuerySlave, kAddressQueryFunction, *m_refusal);
        return addressReply();
    }
    if (request.address != m_address)
        return std::nullopt;
    if (m_refusal)
        return exceptionReply(m_address, request.function, *m_refusal);

    switch (request.function) {
    case kReadHolding:
    case kReadInput:
        return readRegisters(request);
    case kWriteSingle:
        return writeRegister(request, frame);
    default:
        return exceptionReply(m_address, request.function, kIllegalFunction);
    }
}

std::vector<std::uint8_t> VirtualSensor::readRegisters(const RequestDescription& request) const
{
    if (request.operation == RequestOperation::Malformed || request.count < 1 || request.count > kRegisterCount)
        return exceptionReply(m_address, request.function, kIllegalValue);
    if (request.start + request.count > kRegisterCount)
        return exceptionReply(m_address, request.function, kIllegalAddress);

    std::vector<std::uint8_t> reply{m_address, request.function, static_cast<std::uint8_t>(2 * request.count)};
    for (int reg = request.start; reg < request.start + request.count; ++reg) {
        const std::uint16_t value = m_registers.value(reg);
        reply.push_back(static_cast<std::uint8_t>(value >> 8));
        reply.push_back(static_cast<std::uint8_t>(value & 0xFF));
    }
    return withCrc(std::move(reply));
}

std::vector<std::uint8_t> VirtualSensor::writeRegister(const RequestDescription& request,
                                                       std::span<const std::uint8_t> frame)
{
    // A successful write answers with the request itself.
    const std::vector<std::uint8_t> echo(frame.begin(), frame.end());
    switch (request.operation) {
    case RequestOperation::ParameterWrite: {
        const int reg = kFirstParameterRegister + request.parameterIndex;
        if (m_refusedWrite == reg)
            return exceptionReply(m_address, kWriteSingle, kIllegalValue);
        m_registers.setValue(reg, request.value);
        return echo;
    }
    case RequestOperation::AddressChange:
        if (!isBusAddress(request.value))
            return exceptionReply(m_address, kWriteSingle, kIllegalValue);
        // The echo still carries the old address; the new one holds from the next request.
        m_address = static_cast<std::uint8_t>(request.value);
        return echo;
    case RequestOperation::Malformed:
        return exceptionReply(m_address, kWriteSingle, kIllegalValue);
    default:
        break;
    }
    return exceptionReply(m_address, kWriteSingle, kIllegalAddress);
}

std::vector<std::uint8_t> VirtualSensor::addressReply() const
{
    if (m_addressAnswerFromOwnAddress)
        return withCrc({m_address, kAddressQueryFunction, 2, m_address});
    return withCrc({kAddressQuerySlave, kAddressQueryFunction, 1, m_address});
}

std::vector<std::uint8_t> VirtualSensor::exceptionReply(std::uint8_t address, std::uint8_t function, std::uint8_t code)
{
    return withCrc({address, static_cast<std::uint8_t>(function | kExceptionFlag), code});
}

}  // namespace sim
