/*
 * Turns a request frame back into the operation it asks for, reading the address, the function and
 * the two big-endian 16-bit fields, then sorting by register number. A frame of fewer than two
 * bytes stays Malformed with address and function 0. The address query is known by address and
 * function alone, at any length. Any other frame must be exactly eight bytes. It then goes to
 * describeWrite or describeRead, and only those two set parameterIndex.
 */
#include "protocol/request_description.h"

#include "protocol/register_numbers.h"

namespace {

// Address, function, two 16-bit fields, CRC.
constexpr std::size_t kRequestLength = 8;
// Writes go to the parameter's read register plus kParameterWriteBase, as parameterWriteFrame
// builds them, so the write range starts here.
constexpr int kFirstParameterWrite = kParameterWriteBase + kFirstParameterRegister;

int wordAt(std::span<const std::uint8_t> frame, std::size_t high)
{
    // The high byte comes first: bytes 0x01 0x2C give 300.
    return frame[high] << 8 | frame[high + 1];
}

void describeWrite(RequestDescription& request)
{
    // The parameter range is tested before the address register, so an address register inside
    // that range would count as a parameter write.
    if (request.start >= kFirstParameterWrite && request.start < kFirstParameterWrite + kParameterCount) {
        request.operation = RequestOperation::ParameterWrite;
        request.parameterIndex = request.start - kFirstParameterWrite;
    } else if (request.start == kAddressRegister) {
        request.operation = RequestOperation::AddressChange;
    } else {
        request.operation = RequestOperation::RegisterWrite;
    }
}

void describeRead(RequestDescription& request)
{
    const bool ofParameter = request.start >= kFirstParameterRegister
                             && request.start < kFirstParameterRegister + kParameterCount;
    // A read starting at a measurement register counts as a measurement read whatever its count,
    // even if it runs on into other registers.
    if (request.start < kMeasurementCount) {
        request.operation = RequestOperation::MeasurementRead;
    } else if (request.start == kFirstParameterRegister && request.count == kParameterBlockRegisterCount) {
        request.operation = RequestOperation::ParameterBlockRead;
    } else if (ofParameter && request.count == 1) {
        request.operation = RequestOperation::ParameterRead;
        request.parameterIndex = request.start - kFirstParameterRegister;
    } else {
        request.operation = RequestOperation::RegisterRead;
    }
}

}  // namespace

RequestDescription describeRequest(std::span<const std::uint8_t> frame)
{
    RequestDescription request;
    if (frame.size() < 2)
        return request;
    request.address = frame[0];
    request.function = frame[1];
    // This is tested before the length, so start, count and value stay 0 for the query.
    if (request.address == kAddressQuerySlave && request.function == kAddressQueryFunction) {
        request.operation = RequestOperation::AddressQuery;
        return request;
    }
    // A frame of the wrong length keeps the Malformed operation, with its address and function
    // filled in.
    if (frame.size() != kRequestLength)
        return request;
    request.start = wordAt(frame, 2);
    if (request.function == kWriteSingleRegister) {
        request.value = static_cast<std::uint16_t>(wordAt(frame, 4));
        describeWrite(request);
    } else {
        request.count = wordAt(frame, 4);
        describeRead(request);
    }
    return request;
}
