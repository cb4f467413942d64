#pragma once

#include "protocol/reply_scan.h"

#include <QString>

// The verdict on received bytes in the window's words, e.g.
// "异常应答 02：非法数据地址" or "应答不完整，前有 2 字节杂波".
QString verdictText(const ReplyScan& verdict);

// What a Modbus exception code means, in the window's words.
QString exceptionMeaningText(int code);
