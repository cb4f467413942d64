#pragma once

#include <QIODevice>

// How much a line holds of the bytes its reader has not taken: a reader that
// stops taking them, or a device or gateway that floods, must not make it
// grow without end. Past this size the oldest bytes give way to the newest.
inline constexpr qint64 kMostBytesHeld = 64 * 1024;

// Lets the oldest bytes `device` holds give way, down to kMostBytesHeld.
inline void dropOldestBeyondHeld(QIODevice& device)
{
    const qint64 excess = device.bytesAvailable() - kMostBytesHeld;
    if (excess > 0)
        device.skip(excess);
}
