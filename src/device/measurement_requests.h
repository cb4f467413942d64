#pragma once

#include "device/device_request.h"
#include "device/request_fields.h"

#include <QLocale>
#include <QString>

// The measurement query: a block read of `count` registers. The reply's first
// value is always taken as register 0, whatever start register was asked for.
DeviceRequest measurementQuery(const RequestFields& fields);

// The polling period typed in milliseconds, 50 to 60000 by its whole part,
// rounded to the nearest whole number with halves to even.
OrRefusal<int> pollingPeriod(const QString& text, const QLocale& locale = QLocale());
