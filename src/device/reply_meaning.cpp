#include "device/reply_meaning.h"

#include "device/sensor_operations.h"

#include "protocol/reply_frame.h"

namespace {

// The decoders of the two reads take register values; any other answer, to
// a function code typed in the request group, carries none.
bool carriesRegisterValues(const LastRequest& last)
{
    return replyShape(last.frame) == ReplyShape::RegisterValues;
}

}  // namespace

ReplyMeaning replyMeaning(const QByteArray& received, const LastRequest& last, const QLocale& locale)
{
    ReplyMeaning meaning;
    meaning.verdict = scanReply(last.frame, received);
    const ReplyScan& scan = meaning.verdict;
    if (scan.verdict != ReplyVerdict::Answer) {
        // A write's echo is longer than the six bytes that raise the receive
        // event: its first bytes wait for the rest rather than being dropped.
        meaning.awaitsRest = scan.unfinishedFrom.has_value() && replyShape(last.frame) == ReplyShape::Echo;
        return meaning;
    }
    const QByteArray& reply = scan.frame;

    switch (last.kind) {
    case RequestKind::BlockRead:
        if (carriesRegisterValues(last)) {
            BlockDecoding decoding = decodeBlockReply(reply, last.startReadId, locale);
            meaning.fields = std::move(decoding.texts);
            meaning.measurementFieldsToBlacken = decoding.valueFieldsToBlacken;
            meaning.measurements = measurementsIn(reply, last.startReadId);
        }
        break;
    case RequestKind::ParameterRead:
        if (carriesRegisterValues(last)) {
            if (std::optional<FieldText> field = decodeSingleParameterReply(reply, last.parameterIndex, locale))
                meaning.fields.push_back(std::move(*field));
        }
        break;
    case RequestKind::Address:
        meaning.address = decodeAddressReply(reply, last.frame);
        break;
    case RequestKind::ParameterWrite:
    case RequestKind::None:
        break;
    }
    return meaning;
}
