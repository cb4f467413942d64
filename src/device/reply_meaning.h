#pragma once

#include "device/answer_values.h"
#include "device/sensor_request.h"
#include "protocol/reply_decoders.h"
#include "protocol/reply_scan.h"
#include "protocol/request_frame.h"

#include <QByteArray>
#include <QLocale>

#include <cstdint>
#include <optional>
#include <vector>

// What the window keeps of the last request to read its reply.
struct LastRequest {
    RequestKind kind = RequestKind::None;
    std::int16_t startReadId = 0;
    std::int16_t parameterIndex = 0;
    RequestFrame frame{};  // the last frame that went out or was shown
};

// What a reply means for the window's fields.
struct ReplyMeaning {
    std::vector<FieldText> fields;
    // The measurement fields' values as numbers, for a face that draws them.
    MeasurementValues measurements{};
    int measurementFieldsToBlacken = 0;  // txtValue(0) to txtValue(n-1) get black text
    std::optional<int> address;          // for the current-address and device-address boxes
    // The bytes end in the unfinished start of a write's echo: they stay
    // buffered so that the rest of the echo completes it.
    bool awaitsRest = false;
    // The reply scanner's verdict on the bytes, for the traffic log.
    ReplyScan verdict;
};

// What the bytes of one receive event mean, by the kind of the last request.
// Only the first complete, well-formed answer to the last frame among them is
// decoded (scanReply's answer); noise, replies cut short or damaged, replies from
// another device and late replies to another request mean nothing, and so does
// a refusal. A write's echo, and a reply to a kind the device layer does not
// know, mean nothing for the fields either.
ReplyMeaning replyMeaning(const QByteArray& received, const LastRequest& last, const QLocale& locale = QLocale());
