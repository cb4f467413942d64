#include "device/sensor_operations.h"

#include "protocol/reply_decoders.h"

namespace {

// A register the answer does not carry reads as 0; the scanner's check of
// the byte count keeps that from happening to an accepted answer.
int registerOf(const std::vector<int>& values, int k)
{
    return k < int(values.size()) ? values[std::size_t(k)] : 0;
}

}  // namespace

RequestFrame measurementReadRequest(std::uint8_t address)
{
    return measurementReadFrame(address, kReadHoldingRegisters, 0, std::uint8_t(kMeasurementCount));
}

MeasurementValues measurementsIn(const QByteArray& answer)
{
    const std::vector<int> values = replyRegisters(answer);
    MeasurementValues measurements{};
    for (int k = 0; k < kMeasurementCount; ++k)
        measurements[std::size_t(k)] = registerOf(values, k);
    return measurements;
}

RequestFrame parameterBlockReadRequest(std::uint8_t address)
{
    return parameterBlockReadFrame(address, kReadHoldingRegisters);
}

std::vector<ParameterValue> parametersIn(const QByteArray& answer)
{
    const std::vector<int> values = replyRegisters(answer);
    std::vector<ParameterValue> parameters;
    for (int index = 0; index < kParameterCount; ++index)
        parameters.push_back({index, registerOf(values, index)});
    return parameters;
}

RequestFrame parameterReadRequest(std::uint8_t address, int index)
{
    return parameterReadFrame(address, kReadHoldingRegisters, index);
}

ParameterValue parameterIn(const QByteArray& answer, int index)
{
    return {index, registerOf(replyRegisters(answer), 0)};
}

RequestFrame parameterWriteRequest(std::uint8_t address, int index, std::uint16_t registerValue)
{
    return parameterWriteFrame(address, index, registerValue);
}

RequestFrame addressQueryRequest()
{
    return addressReadFrame();
}

int addressIn(const QByteArray& answer, const RequestFrame& request)
{
    return decodeAddressReply(answer, request).value_or(0);
}

RequestFrame addressChangeRequest(std::uint8_t currentAddress, std::uint8_t newAddress)
{
    return addressChangeFrame(currentAddress, newAddress);
}

RequestFrame addressConfirmRequest(std::uint8_t newAddress)
{
    return measurementReadFrame(newAddress, kReadHoldingRegisters, 0, 1);
}
