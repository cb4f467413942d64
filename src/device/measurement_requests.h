#pragma once

#include "device/device_request.h"
#include "device/request_fields.h"

// The measurement query: a block read of `count` registers. The reply's first
// value is always taken as register 0, whatever start register was asked for.
DeviceRequest measurementQuery(const RequestFields& fields);
