#include "cli/gateway_words.h"

#include <netdb.h>

#include <chrono>
#include <cstring>

namespace {

// "5 s", or "300 ms" for a limit of no whole seconds.
QString limitText(std::chrono::milliseconds limit)
{
    if (limit.count() % 1000 == 0)
        return QStringLiteral("%1 s").arg(limit.count() / 1000);
    return QStringLiteral("%1 ms").arg(limit.count());
}

}  // namespace

QString gatewayProblemText(const GatewayProblem& problem)
{
    using enum GatewayProblem::Reason;
    switch (problem.reason) {
    case None: break;
    case NotAGatewayAddress: return QStringLiteral("not a gateway's address");
    case HostNotFound: return QStringLiteral("Host not found");
    case LookupFailed: return QString::fromLocal8Bit(::gai_strerror(problem.code));
    case LookupTimedOut: return QStringLiteral("the name service gave no answer within %1").arg(limitText(problem.limit));
    case NoAnswer: return QStringLiteral("no answer within %1").arg(limitText(problem.limit));
    case Stopped: return QStringLiteral("stopped while connecting");
    case ConnectFailed: return QString::fromLocal8Bit(std::strerror(problem.code));
    }
    return {};
}
