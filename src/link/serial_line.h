#pragma once

#include "link/open_failure.h"

#include <QByteArray>
#include <QString>

#include <chrono>

// One serial line as a master drives it: open at a baud rate, 8 data bits, no
// parity, one stop bit; write; read what has arrived; clear; wait for bytes
// or a deadline. The real line is QtSerialLine; tests pass a fake. A network
// gateway's connection (TcpLine, ModbusTcpLine) is a line too; another
// system's ports would plug in here.
class SerialLine {
public:
    using Clock = std::chrono::steady_clock;

    enum class Wait {
        BytesArrived,    // readAvailable has bytes
        DeadlinePassed,  // nothing arrived in time
        Stopped,         // a stop was asked for while waiting (the line's wake-up)
        LineFailed,      // the device failed or vanished; errorText says how
    };

    virtual ~SerialLine() = default;

    // Why the open failed, or None; the reasons are the window's port's.
    virtual OpenFailure open(const QString& devicePath, int baudRate) = 0;
    // Hands the bytes to the driver now; false once the line has failed.
    virtual bool write(const QByteArray& bytes) = 0;
    // The bytes that have arrived since the last read; they leave the line.
    virtual QByteArray readAvailable() = 0;
    // Drops what has arrived and not been read, the driver's bytes too.
    virtual void clearInput() = 0;
    // Blocks until bytes can be read, the deadline passes, a stop is asked
    // for or the line fails.
    virtual Wait waitForBytes(Clock::time_point deadline) = 0;
    virtual QString errorText() const = 0;
    // False where the line's speed is not ours to set: behind a gateway the
    // baud is the gateway's business, and the one given to open is ignored.
    virtual bool hasBaud() const { return true; }
};
