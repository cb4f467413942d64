#pragma once

#include "link/bus_line.h"
#include "protocol/reply_scan.h"
#include "protocol/request_frame.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// One request and its reply, as the master saw them.
struct Transaction {
    enum class Result {
        Answer,     // `reply` answers the request
        Exception,  // `reply` is the device's exception reply, `exceptionCode` its code; not retried
        NoReply,    // nothing came back, on any try
        Damaged,    // bytes came back but no whole, good reply; `reply` holds the bytes of the last try that heard any
        OtherReply, // as Damaged, but the last try that heard anything heard a whole frame answering another
                    // request, or only another device's
        NotQuiet,   // bytes kept coming with nothing asked, so no request could go out safely; `noise` says what came
        Flooded,    // more bytes came within one wait than any reply with its noise (kFloodBytes): a line or
                    // gateway that floods; not retried, and `noise` says what came
        Stopped,    // a stop was asked for while the master waited: the request is abandoned
        PortFailed, // the port itself failed; `portError` says how
    };
    Result result = Result::NoReply;
    QByteArray reply{};
    int exceptionCode = 0;
    int tries = 0;
    // When the last try's request left, on the wall clock: the time of a reading.
    std::chrono::system_clock::time_point sentAt{};
    QString portError{};
    // PortFailed: the far end had closed the connection before any byte came
    // back for the request, at its first try (a gateway that ends idle
    // connections, or each after its answer): a new connection may carry it.
    bool closedBeforeReply = false;
    // NotQuiet, Flooded: how many bytes came while the master waited for a quiet line, and the last of them.
    qint64 noiseBytes = 0;
    QByteArray noiseTail{};
};

// What the master tells an observer of its line, as it happens: a request
// written, what one try received (with the reply scanner's verdict on it),
// bytes dropped as noise while the line had to fall quiet, or bytes the line
// itself dropped (a Modbus TCP answer to no request in hand).
struct LineEvent {
    enum class Kind { Sent, Received, Noise, Dropped };
    Kind kind = Kind::Sent;
    std::chrono::system_clock::time_point time{};
    QByteArray bytes{};
    // Received: the verdict on `bytes` for the request, and how long after
    // the request they came.
    ReplyScan scan{};
    std::chrono::milliseconds sinceRequest{0};
    // Sent, Received, Noise: the bytes as they crossed the wire, where the
    // line's wire carries other bytes than the frames (Modbus TCP's ADUs);
    // else empty.
    QByteArray wire{};
    // Dropped: the header the bytes came with, and why the line dropped them.
    MbapHeader header{};
    WireDrop drop{};
};

// A whole answer to an earlier request that came after its try had ended:
// heard while the line had to fall quiet, or during a later request's wait.
struct LateAnswer {
    RequestFrame request{};
    QByteArray frame{};
    std::chrono::system_clock::time_point sentAt{};  // when the request left, on the wall clock
    std::chrono::milliseconds afterRequest{0};     // from the request's departure to the answer's last byte
};
using LineObserver = std::function<void(const LineEvent&)>;

// Whether the device asked was not heard at all: no reply, or a gateway's
// answer that nobody is at that address (exceptions 0x0A and 0x0B), which
// is the gateway's way of saying it heard silence.
bool heardNobody(const Transaction& transaction);

// A Modbus RTU master on one bus line (a serial port or a gateway's
// connection). It waits for each reply in turn (blocking, no event loop),
// reads it with the protocol's verdict (scanReply), and
// tries again after a timeout or a damaged reply.
//
// A reply to one register carries no register number, so a late reply to an
// earlier request would pass every check as the answer to the next. So the
// line must be quiet before a request leaves: what has arrived is dropped and
// the line must stay silent for a frame's silence; after a try without its
// answer, for a whole timeout, so that the late reply arrives and is dropped
// as noise. A line that never falls quiet fails the request. Any wait ends at
// once when the line's wake-up (the stop signals) fires. What is dropped is
// still looked at: a whole late answer to one of the last requests left
// unanswered is kept for a caller that wants it (a scan's sensor found late).
//
// It drives the serial line itself rather than Qt SerialBus's RTU client:
// that client parses a reply from the first byte it buffers, so noise ahead
// of a reply costs every try, where the sensor's line needs the noise passed over.
class RtuMaster {
public:
    // More bytes than this within one try (or, on a gateway's line, within
    // one wait for a quiet line) is a flood: more than a 9600-baud line
    // carries in a minute. It bounds what a try keeps, too.
    static constexpr qint64 kFloodBytes = 64 * 1024;

    struct Settings {
        int baudRate = 9600;
        int timeoutMs = 500;  // from the request's departure to the whole reply
        int retries = 2;      // further tries after a timeout or a damaged reply
        // A try that hears nothing from the address asked ends the request,
        // with no retry and no wait for a late reply: scanning, where most
        // addresses are empty, and the next request goes to another address,
        // whose answer is told apart by its address byte. A gateway's answer
        // that nobody is there (exceptions 0x0A and 0x0B) is silence too.
        bool silenceMeansAbsent = false;
    };

    RtuMaster(BusLine& line, const Settings& settings);
    ~RtuMaster();
    RtuMaster(const RtuMaster&) = delete;
    RtuMaster& operator=(const RtuMaster&) = delete;

    // Opens the device; on failure says why. Opened again (after new
    // settings, or a gateway's connection lost), the device is closed first.
    OpenFailure open(const QString& lineName);
    // For the requests from now on; a new baud holds once the device is opened again.
    void setSettings(const Settings& settings) { m_settings = settings; }
    const Settings& settings() const { return m_settings; }
    const BusLine& line() const { return m_line; }
    // Whether the line has a baud rate of its own to set (a serial line), or
    // leaves it to whatever is at the far end (a network gateway).
    bool lineHasBaudRate() const { return m_line.hasBaudRate(); }
    // Whether a damaged reply reaches the master as damaged bytes, or is
    // dropped on the way and so reads as silence (a Modbus TCP gateway).
    bool linePassesDamagedReplies() const { return m_line.passesDamagedReplies(); }

    Transaction transact(const RequestFrame& request);

    // The latest whole answer to a request whose tries had ended without
    // it, heard since it was last asked for; it is taken, once.
    std::optional<LateAnswer> takeLateAnswer() { return std::exchange(m_lateAnswer, std::nullopt); }
    // Waits, like the wait after a try without its answer, for a late answer
    // to the last request to arrive (or the line to stay quiet a timeout).
    void awaitLateAnswer();

    // Told of every frame written, every try's bytes and all noise dropped
    // (as far as the line hands it over), and of what the line drops itself;
    // none by default.
    void setObserver(LineObserver observer);

    int timeoutMs() const { return m_settings.timeoutMs; }
    // The longest the master waits for a quiet line before it gives up.
    std::chrono::milliseconds quietLimit() const;
    // Once the port itself has failed (the device unplugged, a gateway's
    // connection lost), no later request gets through it until it is opened again.
    bool portFailed() const { return m_portFailed; }
    // Once a stop has been asked for, every wait ends at once.
    bool stopped() const { return m_stopped; }

private:
    enum class TryEnd {
        Answered,    // the answer or a refusal: the transaction's result is set
        TimedOut,    // bytes from the device asked, but no whole answer; or nothing at all
        Mismatched,  // a whole frame from the device answering another request
        OnlyOthers,  // nothing from the device asked, but another device's whole frame
        OnlyNoise,   // nothing from the device asked, nothing whole from another: noise
        Ended,       // a stop, or the line failed: the transaction's result is set
    };
    TryEnd tryOnce(const RequestFrame& request, Transaction& transaction, QByteArray& received);
    // Drops what arrives until nothing has come for `gap`; false (and the
    // transaction's result set) when the line would not fall quiet in time,
    // failed, or a stop came.
    bool waitForQuietLine(BusLine::Clock::duration gap, Transaction& transaction);
    // The result of a wait that ended otherwise than by bytes or its deadline.
    void endWait(BusLine::Wait wait, Transaction& transaction);
    // Whether the bytes heard since `heardBefore` are a flood; if so the
    // transaction's result says so.
    bool flooded(quint64 heardBefore, Transaction& transaction) const;
    void tell(LineEvent event);
    // What the line tells of its wire, put beside the master's own events.
    void onWire(const WireEvent& event);
    // Bytes as they arrive, whatever they are: a late answer to an earlier
    // request is looked for in them.
    void hear(const QByteArray& bytes);
    // Bytes the line received, read or dropped on the way.
    void count(const QByteArray& bytes);
    // A request whose tries ended without its answer, for a late one; its
    // last try's bytes may be the start of it.
    void keepUnanswered(const RequestFrame& request, const Transaction& transaction, BusLine::Clock::time_point sent,
                        const QByteArray& heardInItsTry);
    // What one try received, told once the try ends.
    void tellReceived(const QByteArray& received, const ReplyScan& scan, BusLine::Clock::time_point sent);

    BusLine& m_line;
    Settings m_settings;
    bool m_portFailed = false;
    bool m_stopped = false;
    // Every byte the line received, read or dropped on the way (a Modbus TCP
    // line drops what is no answer), for telling a flood; and whether the
    // transaction under way heard any.
    quint64 m_heard = 0;
    bool m_heardInTransaction = false;
    QByteArray m_heardTail;
    LineObserver m_observer;
    // The wire's bytes of the request written, and of the answers read, not yet told.
    QByteArray m_wireSent;
    QByteArray m_wireTaken;

    struct Unanswered {
        RequestFrame request{};
        BusLine::Clock::time_point sent;
        std::chrono::system_clock::time_point sentAt;
        QByteArray heard;  // since its last try began, for an answer arriving in pieces
    };
    // The last few requests that ended without their answer, the latest last.
    std::vector<Unanswered> m_unanswered;
    std::optional<LateAnswer> m_lateAnswer;
};
