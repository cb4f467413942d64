#pragma once

#include "link/gateway_problem.h"
#include "link/open_failure.h"
#include "link/wire_event.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

// Speed and frame of a serial line: 8 data bits, no parity, one stop bit
// unless told otherwise.
struct LineSettings {
    enum class Parity { None, Even, Odd };
    qint32 baudRate = 9600;
    Parity parity = Parity::None;
    int dataBits = 8;  // 5 to 8
    int stopBits = 1;  // 1 or 2
};

// The line to a bus of sensors, whatever carries it: a serial port
// (QtSerialLine) or a serial-to-Ethernet gateway's connection (TcpLine,
// ModbusTcpLine); tests pass a fake, and another system's ports would plug in
// here. A master drives it (open, write, read what has arrived, clear, wait
// for bytes or a deadline), and so does the window's port facility, told of
// bytes and failures by notices from the event loop and looking at the
// buffered bytes without taking them. It is opened by its line name: a
// device path, or a gateway's URL ("tcp://HOST:PORT", "rtu-over-tcp://HOST:PORT").
class BusLine {
public:
    using Clock = std::chrono::steady_clock;

    enum class Wait {
        BytesArrived,    // readAvailable has bytes
        DeadlinePassed,  // nothing arrived in time
        Stopped,         // a stop was asked for while waiting (the line's wake-up)
        LineFailed,      // the device failed or vanished; errorText says how
    };

    // What the line tells a user driven by events, from the event loop. None
    // is told during open, nor of an error that is no failure (a timeout).
    // While they are set, no call waits: nothing is told in the middle of
    // the user's own step.
    struct Notices {
        std::function<void()> bytesArrived;
        // The line failed while open. `deviceGone`: unplugged or hung up, so
        // nothing more can be read until it is opened again. A gateway's
        // connection lost is a failure too, but not gone: the next write
        // connects again.
        std::function<void(bool deviceGone)> failed;
        // A gateway's line makes its connection in the background while
        // notices are set: after open, and at the first write once the
        // connection was lost. Told when that ends: None once the connection
        // stands, else why it could not be made (gatewayProblem() has the
        // details); what was written meanwhile is then dropped.
        std::function<void(OpenFailure)> connectEnded;
    };

    virtual ~BusLine() = default;

    // Why the open failed, or None; the reasons are the window's port's.
    virtual OpenFailure open(const QString& lineName, const LineSettings& settings) = 0;
    OpenFailure open(const QString& lineName, int baudRate) { return open(lineName, LineSettings{baudRate}); }
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Takes effect at once on an open line, else at its next open.
    virtual void applySettings(const LineSettings& settings) = 0;
    // Hands the bytes to the driver now; false once the line has failed.
    virtual bool write(const QByteArray& bytes) = 0;
    // The bytes that have arrived since the last read; they leave the line.
    virtual QByteArray readAvailable() = 0;
    // The same bytes, left in place.
    virtual QByteArray peekAvailable() = 0;
    // Drops what has arrived and not been read, the driver's bytes too.
    virtual void clearInput() = 0;
    // Drops what was written and has not left yet.
    virtual void clearOutput() = 0;
    // Blocks until bytes can be read, the deadline passes, a stop is asked
    // for or the line fails.
    virtual Wait waitForBytes(Clock::time_point deadline) = 0;
    // How the line failed, in the system's words (a gateway's connection
    // lost too); why a gateway's connection could not be made is a value,
    // gatewayProblem().
    virtual QString errorText() const = 0;
    virtual GatewayProblem gatewayProblem() const { return {}; }
    // Whether the line failed because the far end closed its connection (a
    // gateway that ends idle connections, or each one after its answer), so
    // that opening it again makes a new one; a device gone is no such close.
    virtual bool closedByPeer() const { return false; }
    virtual void setNotices(Notices notices) = 0;
    // Told of what crosses the wire where the wire carries other bytes than
    // the frames written and read (Modbus TCP's ADUs); a line that carries
    // them as they are tells nothing.
    virtual void setWireObserver(WireObserver) {}
    // Whether a damaged reply reaches the reader as damaged bytes (a serial
    // line, RTU over TCP), or is dropped on the way (a Modbus TCP gateway
    // passes on only a reply whose CRC checks), so that it reads as silence.
    virtual bool passesDamagedReplies() const { return true; }
    // A serial line is opened at a baud rate; a line to a network gateway
    // leaves the baud to the gateway (the one given to open is ignored), and
    // says so here.
    virtual bool hasBaudRate() const { return true; }
};
