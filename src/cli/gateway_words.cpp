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

QString droppedText(const LineEvent& event)
{
    using enum WireDrop::Reason;
    switch (event.drop.reason) {
    case None: break;
    case NothingAsked: return QStringLiteral("dropped: nothing was asked on this connection");
    case OtherProtocol: return QStringLiteral("dropped: protocol %1, not Modbus's 0").arg(event.header.protocolId);
    case OtherTransaction:
        return QStringLiteral("dropped: transaction %1, not the request in hand's %2")
            .arg(event.header.transactionId)
            .arg(event.drop.awaitedTransactionId);
    case OtherUnit:
        return QStringLiteral("dropped: unit %1, not the unit asked, %2")
            .arg(event.header.unitId)
            .arg(event.drop.awaitedUnitId);
    case ImpossibleLength:
        return QStringLiteral("dropped: a length of %1, which no ADU has; the stream cannot be followed, "
                              "so all that had come is dropped")
            .arg(event.header.length);
    case Cleared: return QStringLiteral("dropped: an answer nobody read, cleared for the next request");
    }
    return QStringLiteral("dropped");
}
