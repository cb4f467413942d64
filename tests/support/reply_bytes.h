#pragma once

#include "protocol/crc16.h"

#include <QByteArray>

#include <initializer_list>

// A standard block reply: address, function, byte count, registers high byte
// first, CRC low byte first.
inline QByteArray blockReply(std::initializer_list<int> registers, int address = 1, int function = 3)
{
    QByteArray reply;
    reply.append(char(address)).append(char(function)).append(char(2 * registers.size()));
    for (int value : registers)
        reply.append(char(value >> 8)).append(char(value & 0xFF));
    const auto crc = crc16Modbus({reinterpret_cast<const std::uint8_t*>(reply.constData()), std::size_t(reply.size())});
    reply.append(char(crc & 0xFF)).append(char(crc >> 8));
    return reply;
}
