#pragma once

#include "protocol/register_map.h"

#include <QString>

// What the window calls a value field, taken from its layout table as a
// screen reader says it: "温度" for txtValue(0), "风速 电压低值" for
// txtsetValue(3); and the unit shown beside it ("℃"), empty where the window
// shows none.
QString fieldCaption(RegisterKind field, int index);
QString fieldUnit(RegisterKind field, int index);
