#include "device/sensor_operations.h"

#include "protocol/register_map.h"
#include "protocol/reply_decoders.h"

namespace {

// Every write and the address query raise the receive event at six bytes:
// the address query's answer is six bytes long, a write's echo eight.
constexpr int kWriteThreshold = 6;

// A register the answer does not carry reads as 0; the scanner's check of
// the byte count keeps that from happening to an accepted answer.
int registerOf(const std::vector<int>& values, int k)
{
    return k < int(values.size()) ? values[std::size_t(k)] : 0;
}

}  // namespace

SensorRequest measurementRead(std::uint8_t address, std::uint8_t function, std::uint8_t start, std::uint8_t count)
{
    return {
        .frame = measurementReadFrame(address, function, start, count),
        .kind = RequestKind::BlockRead,
        .receiveThreshold = blockReplyLength(count),
        .firstRegister = 0,
        .parameterIndex = std::nullopt,
    };
}

MeasurementValues measurementsIn(const QByteArray& answer, int firstRegister)
{
    const std::vector<int> values = replyRegisters(answer);
    MeasurementValues measurements{};
    for (int k = 0; k < int(values.size()); ++k) {
        const int reg = firstRegister + k;
        if (registerKind(reg) != RegisterKind::Measurement)
            continue;
        const int raw = values[std::size_t(k)];
        measurements[std::size_t(reg)] = Measurement{raw, measurementEntry(reg)->exact(raw)};
    }
    return measurements;
}

SensorRequest parameterBlockRead(std::uint8_t address, std::uint8_t function)
{
    return {
        .frame = parameterBlockReadFrame(address, function),
        .kind = RequestKind::BlockRead,
        .receiveThreshold = kParameterBlockReplyLength,
        .firstRegister = kFirstParameterRegister,
        .parameterIndex = std::nullopt,
    };
}

std::vector<ParameterValue> parametersIn(const QByteArray& answer)
{
    const std::vector<int> values = replyRegisters(answer);
    std::vector<ParameterValue> parameters;
    for (int index = 0; index < kParameterCount; ++index)
        parameters.push_back({index, registerOf(values, index)});
    return parameters;
}

SensorRequest parameterRead(std::uint8_t address, int index, std::uint8_t function)
{
    return {
        .frame = parameterReadFrame(address, function, index),
        .kind = RequestKind::ParameterRead,
        .receiveThreshold = kSingleReadReplyLength,
        .firstRegister = std::nullopt,
        .parameterIndex = index,
    };
}

ParameterValue parameterIn(const QByteArray& answer, int index)
{
    return {index, registerOf(replyRegisters(answer), 0)};
}

SensorRequest parameterWrite(std::uint8_t address, int index, std::uint16_t registerValue)
{
    return {
        .frame = parameterWriteFrame(address, index, registerValue),
        .kind = RequestKind::ParameterWrite,
        .receiveThreshold = kWriteThreshold,
        .firstRegister = std::nullopt,
        .parameterIndex = index,
    };
}

SensorRequest addressQuery()
{
    return {
        .frame = addressReadFrame(),
        .kind = RequestKind::Address,
        .receiveThreshold = kWriteThreshold,
        .firstRegister = std::nullopt,
        .parameterIndex = std::nullopt,
    };
}

int addressIn(const QByteArray& answer, const RequestFrame& request)
{
    return decodeAddressReply(answer, request).value_or(0);
}

SensorRequest addressChange(std::uint8_t currentAddress, std::uint8_t newAddress)
{
    return {
        .frame = addressChangeFrame(currentAddress, newAddress),
        .kind = RequestKind::Address,
        .receiveThreshold = kWriteThreshold,
        .firstRegister = std::nullopt,
        .parameterIndex = std::nullopt,
    };
}

SensorRequest addressConfirmation(std::uint8_t newAddress)
{
    return measurementRead(newAddress, kReadHoldingRegisters, 0, 1);
}
