#pragma once

#include "protocol/crc16.h"

#include <QByteArray>

#include <cstdint>
#include <span>
#include <vector>

// Hex text such as "01 03 00 00 00 06 C5 C8" as bytes, and back.
inline std::vector<std::uint8_t> bytesOf(const char* hex)
{
    const QByteArray raw = QByteArray::fromHex(hex);
    return {raw.begin(), raw.end()};
}

inline QByteArray hexOf(std::span<const std::uint8_t> bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()))
        .toHex(' ')
        .toUpper();
}

// The frame with its CRC appended, low byte first.
inline QByteArray withCrc(const char* hex)
{
    std::vector<std::uint8_t> frame = bytesOf(hex);
    appendCrc(frame);
    return hexOf(frame);
}
