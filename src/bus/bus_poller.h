#pragma once

#include "bus/sensor_health.h"
#include "bus/sensor_session.h"
#include "bus/session_failure.h"
#include "link/reopen_backoff.h"
#include "link/rtu_master.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// How a bus is polled.
struct PollSettings {
    std::vector<std::uint8_t> addresses{};
    std::chrono::milliseconds period{1000};
    // A sensor that stopped answering is tried less and less often, once a
    // round it is due and without retries (a service that polls for months),
    // or every round as any other (someone watching it).
    bool thinSilentSensors = true;
    std::int64_t rounds = 0;  // how many rounds to run; 0: until stopped
};

// What one round gave for one sensor: its reading, or why not.
struct SensorPoll {
    std::uint8_t address = 0;
    std::int64_t round = 0;
    std::chrono::system_clock::time_point askedAt{};  // when its turn came
    std::optional<Reading> reading{};
    // The request got no answer. With neither this nor a reading, the line
    // was down and nothing was asked: the bus's events said why.
    std::optional<RequestFailure> failure{};
    FailureKind kind = FailureKind::Timeout;
    Availability availability = Availability::Unknown;
    bool availabilityChanged = false;

    bool lineDown() const { return !reading && !failure; }
};

// Whether a bus works, as its last round found it. A gateway may take the
// connection while the RS-485 line behind it is dead: that bus is down too.
enum class BusState {
    Up,             // the line is open and at least one sensor answered
    LineDown,       // the line would not open, or failed
    NobodyAnswers,  // the line is open, but no sensor asked answered (all silent, or the
                    // gateway says nobody is there)
};

// What the bus's line and rounds did, beside the readings.
struct BusEvent {
    enum class Kind {
        LineOpened,     // the line opened; `again` after it had been lost or would not open
        OpenFailed,     // the line would not open: `openFailure`; tried again in `retryIn`
        LineLost,       // the line failed while in use: `lineError`, in the system's words; opened again at the next
                        // round, or at once (`reconnecting`), or after `retryIn` (`closedAtOnce`)
        LineFlooded,    // a request met a flood (`failure` says how much came); told once until a request ends otherwise
        RoundDone,      // a round ended after `roundTime`, leaving the bus `state`
        RoundsSkipped,  // the round took so long (`roundTime`) that `skipped` rounds whose whole period passed are skipped
    };
    Kind kind = Kind::RoundDone;
    std::int64_t round = 0;
    bool again = false;
    LineOpenFailure openFailure{};
    // OpenFailed: not the reason of the failure before (a face says each reason once).
    bool newReason = false;
    std::chrono::milliseconds retryIn{0};
    QString lineError{};
    // LineLost: the far end had closed a connection that had worked, before
    // any reply came (a gateway that ends idle connections, or each after
    // its answer): a new one is made at once and the request asked again.
    bool reconnecting = false;
    // LineLost: a new connection was closed before it carried any request
    // (a gateway that accepts and closes): tried again after `retryIn`,
    // told opened again once one carries a request.
    bool closedAtOnce = false;
    // LineLost with `reconnecting` or `closedAtOnce`: the first of its kind
    // since the line was last down otherwise (a face says it once).
    bool firstOfKind = false;
    // LineFlooded: the request that met the flood.
    RequestFailure failure{};
    std::chrono::milliseconds roundTime{0};
    BusState state = BusState::LineDown;
    std::int64_t skipped = 0;
    // RoundsSkipped: the first time this poller skipped any.
    bool firstSkip = false;
};

// The one engine that polls a bus, for every face that watches sensors for
// long: rounds on an absolute cadence (round_cadence.h), each sensor read
// in turn through the master; a line that fails or will not open is opened
// again with a backoff (reopen_backoff.h); a sensor that stops answering
// goes offline after a few rounds (sensor_health.h). It blocks: the bridge
// runs one in a thread per bus, watch in its own thread. Its answers are
// values; the faces word them.
class BusPoller {
public:
    struct Listener {
        // False ends the polling (the face cannot keep what it is given).
        std::function<bool(const SensorPoll&)> sensor;
        std::function<void(const BusEvent&)> bus;
    };
    enum class End { RoundsDone, Stopped, Abandoned };

    // The master's line is opened at the first round unless it is open
    // already. `known`: what a poller before this one knew of each sensor
    // (after a reload), so that a sensor offline stays offline until it answers.
    BusPoller(RtuMaster& master, QString lineName, PollSettings settings, Listener listener,
              const std::map<std::uint8_t, Availability>& known = {});

    // Runs rounds until they are done, the listener gives up, or
    // `wakeDescriptor` (when not negative) becomes readable.
    End run(int wakeDescriptor);

private:
    struct Polled {
        std::uint8_t address;
        SensorHealth health;
    };

    // Opens the line when it is down and its backoff allows.
    void openLineWhenDue(std::int64_t round);
    // Opens the line; false when it would not open. `reconnecting`: a
    // connection that had worked was closed by the far end, and is made anew
    // without a word.
    bool openLine(std::int64_t round, bool reconnecting);
    bool lineUp() const;
    // Reads one sensor; how the polling ends, when it must.
    std::optional<End> poll(Polled& sensor, std::int64_t round);
    // The bus's state after a round: a round that asked nobody (every
    // sensor offline and not due) leaves it as it was.
    BusState stateAfterRound() const;
    Outcome<Reading> read(const Polled& sensor);
    // The line carried a request to its end (any answer, or none in time).
    void lineCarried(std::int64_t round);
    // The line failed under a request; how the failure is taken.
    void lineFailed(const Transaction& transaction, std::int64_t round);

    RtuMaster& m_master;
    QString m_lineName;
    PollSettings m_settings;
    Listener m_listener;
    RtuMaster::Settings m_steady;
    std::vector<Polled> m_sensors;
    ReopenBackoff m_backoff;
    bool m_everOpened = false;
    std::optional<LineOpenFailure> m_lastOpenFailure;
    BusState m_state = BusState::LineDown;
    // In the current round: a sensor was asked, a sensor answered.
    bool m_asked = false;
    bool m_answered = false;
    // The line as last opened has carried a request to its end.
    bool m_lineCarried = false;
    // New connections are closed before they carry anything: opened again
    // only as the backoff allows, and told opened once one carries a request.
    bool m_closesAtOnce = false;
    // A connection closed under the poller was made anew, since the line was last down otherwise.
    bool m_reconnected = false;
    // The last request on the line met a flood.
    bool m_flooding = false;
};
