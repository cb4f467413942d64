/*
 * Builds each of the tool's eight-byte requests through sealedFrame. It lays out the address, the
 * function, and the register and count-or-value fields with the high byte first, then seals the
 * frame with its CRC. A parameter's register is kFirstParameterRegister plus its index; a write
 * adds kParameterWriteBase on top, which describeRequest undoes. Only sealFrame writes bytes 6 and
 * 7, so it must run again after any change to bytes 0 to 5.
 */
#include "protocol/request_frame.h"

#include "protocol/crc16.h"

#include <span>

namespace {

constexpr std::uint8_t highByte(std::uint16_t value) { return static_cast<std::uint8_t>(value >> 8); }
constexpr std::uint8_t lowByte(std::uint16_t value) { return static_cast<std::uint8_t>(value & 0xFF); }

// Address, function, register, count or value; the CRC is added last.
RequestFrame sealedFrame(std::uint8_t address, std::uint8_t function, std::uint16_t reg,
                         std::uint16_t countOrValue)
{
    // The two zero CRC bytes are placeholders that sealFrame overwrites.
    RequestFrame frame{address, function, highByte(reg), lowByte(reg),
                       highByte(countOrValue), lowByte(countOrValue), 0, 0};
    sealFrame(frame);
    return frame;
}

std::uint16_t parameterRegister(int parameterIndex)
{
    // The index is not checked here; the sum is narrowed to 16 bits.
    return static_cast<std::uint16_t>(kFirstParameterRegister + parameterIndex);
}

}  // namespace

RequestFrame measurementReadFrame(std::uint8_t address, std::uint8_t function,
                                  std::uint8_t startRegister, std::uint8_t count)
{
    // The 8-bit start and count widen to 16 bits, so the high byte of each field is 0.
    return sealedFrame(address, function, startRegister, count);
}

RequestFrame parameterBlockReadFrame(std::uint8_t address, std::uint8_t function)
{
    return sealedFrame(address, function, kFirstParameterRegister, kParameterBlockRegisterCount);
}

RequestFrame parameterReadFrame(std::uint8_t address, std::uint8_t function, int parameterIndex)
{
    return sealedFrame(address, function, parameterRegister(parameterIndex), 1);
}

RequestFrame parameterWriteFrame(std::uint8_t address, int parameterIndex, std::uint16_t value)
{
    // For index 2, the frame carries kParameterWriteBase + kFirstParameterRegister + 2.
    const auto writeRegister =
        static_cast<std::uint16_t>(kParameterWriteBase + parameterRegister(parameterIndex));
    return sealedFrame(address, kWriteSingleRegister, writeRegister, value);
}

RequestFrame addressReadFrame()
{
    // The sensor's own query, not a register read: register and count bytes are fixed.
    return sealedFrame(kAddressQuerySlave, kAddressQueryFunction, 0x0200, 0x0001);
}

RequestFrame addressChangeFrame(std::uint8_t currentAddress, std::uint8_t newAddress)
{
    // The new address goes in the value field, so its high byte is 0.
    return sealedFrame(currentAddress, kWriteSingleRegister, kAddressRegister, newAddress);
}

void sealFrame(RequestFrame& frame)
{
    // The CRC covers the first six bytes. Its low byte goes in byte 6, the first of the pair to be
    // sent.
    const std::uint16_t crc = crc16Modbus(std::span<const std::uint8_t>(frame.data(), 6));
    frame[6] = lowByte(crc);
    frame[7] = highByte(crc);
}

FrameCrc frameCrc(const RequestFrame& frame)
{
    return {frame[6], frame[7]};
}

QByteArray frameBytes(const RequestFrame& frame)
{
    // Builds an eight-byte array from the frame, with nothing added after it.
    return QByteArray(reinterpret_cast<const char*>(frame.data()),
                      static_cast<qsizetype>(frame.size()));
}
