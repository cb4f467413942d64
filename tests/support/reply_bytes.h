#pragma once

#include "protocol/crc16.h"

#include <QByteArray>

#include <initializer_list>

// Hex text such as "01 03 00 00 00 06 C5 C8" as bytes.
inline QByteArray hexBytes(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// The bytes followed by their CRC, low byte first.
inline QByteArray withCrc(QByteArray frame)
{
    appendCrc(frame);
    return frame;
}

// A standard block reply: address, function, byte count, registers high byte
// first, CRC low byte first.
inline QByteArray blockReply(std::initializer_list<int> registers, int address = 1, int function = 3)
{
    QByteArray reply;
    reply.append(char(address)).append(char(function)).append(char(2 * registers.size()));
    for (int value : registers)
        reply.append(char(value >> 8)).append(char(value & 0xFF));
    return withCrc(reply);
}
