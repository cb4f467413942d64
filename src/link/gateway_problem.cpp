#include "link/gateway_problem.h"

#include <cerrno>

OpenFailure openFailureOf(const GatewayProblem& problem)
{
    using enum GatewayProblem::Reason;
    switch (problem.reason) {
    case None: return OpenFailure::None;
    case HostNotFound:
    case LookupFailed:
    case LookupTimedOut: return OpenFailure::UnknownHost;
    case NoAnswer: return OpenFailure::ConnectTimedOut;
    case ConnectFailed:
        switch (problem.code) {
        case ECONNREFUSED: return OpenFailure::ConnectionRefused;
        case EHOSTUNREACH:
        case ENETUNREACH:
        case EHOSTDOWN:
        case ENETDOWN: return OpenFailure::HostUnreachable;
        case ETIMEDOUT: return OpenFailure::ConnectTimedOut;
        default: break;
        }
        break;
    case NotAGatewayAddress:
    case Stopped: break;
    }
    return OpenFailure::Other;
}
