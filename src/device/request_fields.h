#pragma once

#include "device/device_request.h"

#include <QLocale>
#include <QString>

#include <cstdint>

// The four texts of the request group, as the operator typed them.
struct RequestFieldTexts {
    QString address;
    QString function;
    QString count;
    QString start;
};

// The request group's values as frame bytes. A value that reads as a number
// but does not fit a byte goes out as 0.
struct RequestFields {
    std::uint8_t address = 0;
    std::uint8_t function = 0;  // the nearest whole number, halves to even
    std::uint8_t start = 0;
    std::uint8_t count = 0;     // 1 to 7
};

// Tests the four texts in the order the operator reads them (address,
// function, count, start register), then the count's range; the first that
// fails is the refusal. Each text is read once.
OrRefusal<RequestFields> testRequestFields(const RequestFieldTexts& texts, const QLocale& locale = QLocale());
