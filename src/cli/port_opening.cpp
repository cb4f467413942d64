#include "cli/port_opening.h"

#include "cli/gateway_words.h"
#include "link/gateway_address.h"
#include "link/port_holder.h"

namespace {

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

// Why the line would not open, in the tool's words.
QString openFailureReason(OpenFailure failure, const SerialLine& line, const QString& devicePath)
{
    switch (failure) {
    case OpenFailure::NoSuchDevice: return QStringLiteral("no such device");
    case OpenFailure::AccessDenied:
        return QStringLiteral("permission denied (the user needs the dialout group)");
    case OpenFailure::Busy: return busyReason(findPortHolder(devicePath));
    case OpenFailure::ConnectionRefused: return QStringLiteral("connection refused: nothing listens at that port");
    case OpenFailure::HostUnreachable:
        return QStringLiteral("the host is unreachable (%1)").arg(gatewayProblemText(line.gatewayProblem()));
    case OpenFailure::UnknownHost:
        return QStringLiteral("unknown host (%1)").arg(gatewayProblemText(line.gatewayProblem()));
    case OpenFailure::ConnectTimedOut:
        return QStringLiteral("the host did not answer (%1)").arg(gatewayProblemText(line.gatewayProblem()));
    case OpenFailure::None:
    case OpenFailure::Other: break;
    }
    if (namesGateway(devicePath))
        return QStringLiteral("the connection could not be made (%1)").arg(gatewayProblemText(line.gatewayProblem()));
    return QStringLiteral("the port could not be opened");
}

}  // namespace

QString openPort(RtuMaster& master, const SerialLine& line, const QString& portName, const QString& devicePath)
{
    const OpenFailure failure = master.open(devicePath);
    if (failure == OpenFailure::None)
        return {};
    const QString port = devicePath == portName ? devicePath : QStringLiteral("%1 (%2)").arg(portName, devicePath);
    return QStringLiteral("cannot open %1: %2").arg(port, openFailureReason(failure, line, devicePath));
}
