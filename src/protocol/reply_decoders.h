#pragma once

#include "protocol/register_map.h"
#include "protocol/request_frame.h"

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <optional>
#include <vector>

// A text to put into one of the window's value fields.
struct FieldText {
    RegisterKind field;  // Measurement: txtValue(index); Parameter: txtsetValue(index)
    int index;
    QString text;
    bool operator==(const FieldText&) const = default;
};

struct BlockDecoding {
    std::vector<FieldText> texts;
    int valueFieldsToBlacken = 0;  // txtValue(0) to txtValue(n-1) get black text
};

// The decoders read the reply by position and verify nothing: the device
// layer hands them only a reply that scanReply accepted as the answer. On bytes of any
// other shape they stay within them: a byte past the end leaves its holder
// with the last byte read in this reply (0 before any).

// The register values a read's reply carries: byte count in byte 2, then two
// bytes a register from byte 3, high byte first.
std::vector<int> replyRegisters(const QByteArray& reply);

// Reply to a block read: byte count in byte 2, registers from byte 3 on, the
// first being register startReadId.
BlockDecoding decodeBlockReply(const QByteArray& reply, int startReadId, const QLocale& locale = QLocale());

// Reply to the read of one parameter: the register in bytes 3 and 4.
std::optional<FieldText> decodeSingleParameterReply(const QByteArray& reply, int paramIndex,
                                                    const QLocale& locale = QLocale());

// Reply to the address read (the address is in byte 3) or to the address
// change. A change reply that echoes the request carries 0 in byte 3, so
// then the new address in byte 5 is taken instead.
std::optional<int> decodeAddressReply(const QByteArray& reply, const RequestFrame& lastRequest);
