#include "english/link_words.h"

#include "link/gateway_address.h"
#include "link/port_holder.h"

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

// Who holds a busy port, when the system tells: as the window names it.
QString busyReason(const std::optional<PortHolder>& holder)
{
    QString text = QStringLiteral("the port is in use by another program");
    if (!holder)
        return text;
    text += QStringLiteral(" (%1, process %2)").arg(holder->name).arg(holder->pid);
    if (isBrailleDaemon(*holder))
        text += QStringLiteral("; brltty is the braille display service: stop it with "
                               "\"sudo systemctl stop brltty\" if no braille display is used, then plug the adapter in again");
    return text;
}

}  // namespace

QString openFailureReason(const LineOpenFailure& why, const QString& lineName)
{
    const OpenFailure failure = why.failure;
    const GatewayProblem& problem = why.gatewayProblem;
    switch (failure) {
    case OpenFailure::NoSuchDevice:
        // A COM link whose target starts like a gateway's name but is none.
        if (namesGateway(lineName))
            return QStringLiteral("no such device (%1)").arg(gatewayProblemText(problem));
        return QStringLiteral("no such device");
    case OpenFailure::AccessDenied:
        return QStringLiteral("permission denied (the user needs the dialout group)");
    case OpenFailure::Busy: return busyReason(findPortHolder(lineName));
    case OpenFailure::ConnectionRefused: return QStringLiteral("connection refused: nothing listens at that port");
    case OpenFailure::HostUnreachable:
        return QStringLiteral("the host is unreachable (%1)").arg(gatewayProblemText(problem));
    case OpenFailure::UnknownHost:
        return QStringLiteral("unknown host (%1)").arg(gatewayProblemText(problem));
    case OpenFailure::ConnectTimedOut:
        return QStringLiteral("the host did not answer (%1)").arg(gatewayProblemText(problem));
    case OpenFailure::None:
    case OpenFailure::Other: break;
    }
    if (namesGateway(lineName))
        return QStringLiteral("the connection could not be made (%1)").arg(gatewayProblemText(problem));
    return QStringLiteral("the port could not be opened");
}

QString cannotOpenText(OpenFailure failure, const BusLine& line, const QString& portName, const QString& lineName)
{
    return cannotOpenText(LineOpenFailure{failure, line.gatewayProblem()}, portName, lineName);
}

QString cannotOpenText(const LineOpenFailure& why, const QString& portName, const QString& lineName)
{
    return QStringLiteral("cannot open %1: %2").arg(portText(portName, lineName), openFailureReason(why, lineName));
}

QString portText(const QString& portName, const QString& lineName)
{
    return lineName == portName ? lineName : QStringLiteral("%1 (%2)").arg(portName, lineName);
}

QString gatewayProblemText(const GatewayProblem& problem)
{
    using enum GatewayProblem::Reason;
    switch (problem.reason) {
    case None: break;
    case NotAGatewayAddress: return QStringLiteral("not a gateway's address");
    case NoGatewaySupport: return QStringLiteral("the gateway lines could not be loaded");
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
