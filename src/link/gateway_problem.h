#pragma once

#include "link/gateway_address.h"
#include "link/open_failure.h"

#include <chrono>

// Why a line to a gateway could not make its connection, as a value with the
// gateway it was for: the window words it in Chinese, the command-line tool
// in English.
struct GatewayProblem {
    enum class Reason {
        None,
        NotAGatewayAddress,  // the name is no gateway's, or a malformed one: `name`
        NoGatewaySupport,    // the program's gateway lines are not installed where `name` says
        HostNotFound,        // the name service knows no such host
        LookupFailed,        // the lookup failed otherwise: `code` is getaddrinfo's (EAI_…)
        LookupTimedOut,      // the name service gave no answer within `limit`
        NoAnswer,            // no address of the host answered within `limit`
        Stopped,             // a stop was asked for while connecting
        ConnectFailed,       // the system could not connect: `code` is its errno, the last address's
    };
    Reason reason = Reason::None;
    int code = 0;
    std::chrono::milliseconds limit{0};
    GatewayAddress gateway;  // none for NotAGatewayAddress and NoGatewaySupport
    QString name{};          // NotAGatewayAddress: the name given; NoGatewaySupport: where the lines were looked for
};

// What the problem amounts to as a reason a line would not open. A name
// that is no gateway's opens nothing, as a device that is not there.
OpenFailure openFailureOf(const GatewayProblem& problem);
