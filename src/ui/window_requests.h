#pragma once

#include "device/sensor_request.h"
#include "ui/refusal_reason.h"

#include <QLocale>
#include <QString>

#include <cstdint>
#include <variant>

// The window's checks of what the operator typed, in the order the operator
// has always met them, on top of the device's requests and rules. A text
// reads as a number by readNumber; the first check that fails is the refusal.

struct Refusal {
    RefusalReason reason;
    // The address change empties the request text once both of its boxes read
    // as numbers, even when a range test then refuses the change.
    bool clearsRequestText = false;
};

template <class Result>
using OrRefusal = std::variant<Result, Refusal>;

// The request group's values as frame bytes, once read from its texts.
struct RequestFields {
    std::uint8_t address = 0;
    std::uint8_t function = 0;
    std::uint8_t start = 0;
    std::uint8_t count = 0;  // 1 to 7
};

// The four texts of the request group, as the operator typed them.
struct RequestFieldTexts {
    QString address;
    QString function;
    QString count;
    QString start;
};

// Tests the four texts in the order the operator reads them (address,
// function, count, start register), then the count's range. A value that
// reads as a number but does not fit a byte goes out as 0; the function is
// taken to the nearest whole number, halves to even. Each text is read once.
OrRefusal<RequestFields> testRequestFields(const RequestFieldTexts& texts, const QLocale& locale = QLocale());

// The polling period typed in milliseconds, 50 to 60000 by its whole part,
// rounded to the nearest whole number with halves to even.
OrRefusal<int> pollingPeriod(const QString& text, const QLocale& locale = QLocale());

// One parameter. The address and function texts are taken untested: one that
// does not convert to a byte goes out as 0.
SensorRequest parameterRead(const QString& addressText, const QString& functionText, int index,
                            const QLocale& locale = QLocale());

// Writes one parameter by the register map's write rule. The value is tested
// first, then the device address: one that is not a byte would put the write
// on another device.
OrRefusal<SensorRequest> parameterWrite(const QString& valueText, const QString& addressText, int index,
                                        const QLocale& locale = QLocale());

// Moves the device at the current address to the new address (1 to 35).
// The current address has no upper limit of its own, so a device above 35
// can still be moved down, but it must fit a byte.
OrRefusal<SensorRequest> addressChange(const QString& currentText, const QString& newText,
                                       const QLocale& locale = QLocale());
