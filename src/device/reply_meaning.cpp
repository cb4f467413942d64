#include "device/reply_meaning.h"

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
    const ReplyFrame found = findReplyFrame(received, last.frame);
    if (found.kind != ReplyFrameKind::Reply)
        return meaning;
    const QByteArray reply = received.mid(found.position, found.length);

    switch (last.kind) {
    case RequestKind::BlockRead:
        if (carriesRegisterValues(last)) {
            BlockDecoding decoding = decodeBlockReply(reply, last.startReadId, locale);
            meaning.fields = std::move(decoding.texts);
            meaning.measurementFieldsToBlacken = decoding.valueFieldsToBlacken;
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
