#include "device/reply_meaning.h"

ReplyMeaning replyMeaning(const QByteArray& reply, const LastRequest& last, const QLocale& locale)
{
    ReplyMeaning meaning;
    switch (last.kind) {
    case RequestKind::BlockRead: {
        BlockDecoding decoding = decodeBlockReply(reply, last.startReadId, locale);
        meaning.fields = std::move(decoding.texts);
        meaning.measurementFieldsToBlacken = decoding.valueFieldsToBlacken;
        break;
    }
    case RequestKind::ParameterRead:
        if (std::optional<FieldText> field = decodeSingleParameterReply(reply, last.parameterIndex, locale))
            meaning.fields.push_back(std::move(*field));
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
