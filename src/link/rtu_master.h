#pragma once

#include "link/serial_line.h"
#include "protocol/request_frame.h"

#include <QByteArray>
#include <QString>

#include <chrono>

// One request and its reply, as the master saw them.
struct Transaction {
    enum class Result {
        Answer,     // `reply` answers the request
        Exception,  // `reply` is the device's exception reply, `exceptionCode` its code; not retried
        NoReply,    // nothing came back, on any try
        Damaged,    // bytes came back but no whole, good reply; `reply` holds the last try's bytes
        PortFailed, // the port itself failed; `portError` says how
    };
    Result result = Result::NoReply;
    QByteArray reply;
    int exceptionCode = 0;
    int tries = 0;
    // When the last try's request left, on the wall clock: the time of a reading.
    std::chrono::system_clock::time_point sentAt;
    QString portError;
};

// A Modbus RTU master on one serial line. It waits for each reply in turn
// (blocking, no event loop), reads it with the window's reply scanner, and
// tries again after a timeout or a damaged reply.
//
// It drives the serial line itself rather than Qt SerialBus's RTU client:
// that client parses a reply from the first byte it buffers, so noise ahead
// of a reply costs every try, where the sensor's line needs the noise passed over.
class RtuMaster {
public:
    struct Settings {
        int baudRate = 9600;
        int timeoutMs = 500;  // from the request's departure to the whole reply
        int retries = 2;      // further tries after a timeout or a damaged reply
    };

    RtuMaster(SerialLine& line, const Settings& settings);

    // Opens the device; on failure says why, in the window's terms.
    CommControl::OpenFailure open(const QString& devicePath);

    Transaction transact(const RequestFrame& request);

    int timeoutMs() const { return m_settings.timeoutMs; }
    // Once the port itself has failed (the device unplugged), no later
    // request can get through it.
    bool portFailed() const { return m_portFailed; }

private:
    enum class TryEnd { Answered, TimedOut, Mismatched, PortFailed };
    TryEnd tryOnce(const RequestFrame& request, Transaction& transaction, QByteArray& received);
    void keepFrameSilence();

    SerialLine& m_line;
    Settings m_settings;
    std::chrono::steady_clock::time_point m_lineQuietSince{};
    bool m_portFailed = false;
};
