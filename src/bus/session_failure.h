#pragma once

#include "link/gateway_problem.h"
#include "link/open_failure.h"
#include "link/rtu_master.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

// Why an operation on a sensor got no answer, as values: each face words
// them in its own language.

// A request the master gave up on, with the limits it ran under.
struct RequestFailure {
    Transaction transaction{};  // how it ended: never an answer
    std::chrono::milliseconds timeout{0};
    std::chrono::milliseconds quietLimit{0};
};

// Why a line would not open, with what a gateway's connection told.
struct LineOpenFailure {
    OpenFailure failure = OpenFailure::Other;
    GatewayProblem gatewayProblem{};
};

// What became of an operation of one or two requests.
struct SessionFailure {
    enum class Kind {
        Unanswered,          // its request got no answer: `request`
        ReadBackUnanswered,  // a write was answered, its read-back not: `request` is the read-back's
        ReadBackDiffers,     // the read-back holds another value than the one written
        SeveralMayAnswer,    // the query to address 250 drew garbled answers, or through a gateway
                             // that drops damaged replies, silence: several sensors may share the line
        NotConfirmed,        // an address change was acknowledged, but nothing answers at `newAddress`
    };
    Kind kind = Kind::Unanswered;
    RequestFailure request{};
    // ReadBackDiffers: the parameter, the register value written and the one read back.
    int parameterIndex = 0;
    std::uint16_t written = 0;
    int readBack = 0;
    // SeveralMayAnswer: the line is a gateway's that passes no damaged reply on.
    bool gatewayDropsDamaged = false;
    // NotConfirmed: where the sensor was moved to.
    int newAddress = 0;
};

// An operation's value, or why there is none.
template <typename T>
struct Outcome {
    std::optional<T> value;
    SessionFailure failure{};

    static Outcome done(T v) { return {std::move(v), {}}; }
    static Outcome failed(SessionFailure why) { return {std::nullopt, std::move(why)}; }
};

// Why a reading failed, as counted: the metrics' reasons.
enum class FailureKind { Timeout, Damaged, Exception, LineNotQuiet, Port, Flood };
inline constexpr std::array<FailureKind, 6> kFailureKinds{FailureKind::Timeout,      FailureKind::Damaged,
                                                          FailureKind::Exception,    FailureKind::LineNotQuiet,
                                                          FailureKind::Port,         FailureKind::Flood};

// A gateway's answer that nobody is at the address counts as silence.
FailureKind failureKindOf(const Transaction& transaction);
