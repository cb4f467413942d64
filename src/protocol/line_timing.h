#pragma once

#include <chrono>

// The quiet time that ends an RTU frame: 3.5 characters of 11 bits
// (start, 8 data, parity or second stop, stop). At 9600 baud a character
// takes 11 / 9600 s = 1.146 ms, so 3.5 characters are about 4.01 ms. Above
// 19200 baud the gap is fixed at 1.75 ms, as Modbus RTU prescribes, so that a
// fast line does not demand microsecond timing.
std::chrono::microseconds frameSilence(int baud);

// The time one byte occupies the line with no parity: 10 bits (start, 8 data,
// stop), 1.042 ms at 9600 baud.
std::chrono::microseconds byteTime(int baud);

// The time `bytes` characters of 11 bits occupy the line, back to back: a
// request of 8 and its reply of 17 take 25 x 11 / 9600 s = 28.6 ms at 9600 baud.
std::chrono::microseconds characterTime(int bytes, int baud);
