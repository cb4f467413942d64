#include "bridge/failure_text.h"

#include "link/gateway_address.h"
#include "link/port_holder.h"

FailureReason failureReasonOf(const Transaction& transaction)
{
    switch (transaction.result) {
    case Transaction::Result::Damaged:
    case Transaction::Result::OtherReply: return FailureReason::Damaged;
    case Transaction::Result::Exception: return FailureReason::Exception;
    case Transaction::Result::NotQuiet: return FailureReason::LineNotQuiet;
    case Transaction::Result::PortFailed: return FailureReason::Port;
    case Transaction::Result::Answer:
    case Transaction::Result::NoReply:
    case Transaction::Result::Stopped: break;
    }
    return FailureReason::Timeout;
}

QString transactionFailureText(const Transaction& transaction, int timeoutMs)
{
    const QString tries = transaction.tries == 1 ? QStringLiteral("1 try") : QStringLiteral("%1 tries").arg(transaction.tries);
    switch (transaction.result) {
    case Transaction::Result::Exception:
        return QStringLiteral("the sensor refused the read: exception %1").arg(transaction.exceptionCode);
    case Transaction::Result::Damaged: return QStringLiteral("only damaged replies (%1)").arg(tries);
    case Transaction::Result::OtherReply:
        return QStringLiteral("no answer to it (%1); the last try received a reply to another request").arg(tries);
    case Transaction::Result::NotQuiet:
        return QStringLiteral("the line did not fall quiet, so nothing could be sent safely");
    case Transaction::Result::PortFailed: return QStringLiteral("the port failed: %1").arg(transaction.portError);
    case Transaction::Result::Stopped: return QStringLiteral("stopped while it waited");
    case Transaction::Result::Answer:
    case Transaction::Result::NoReply: break;
    }
    return QStringLiteral("no reply within %1 ms (%2)").arg(timeoutMs).arg(tries);
}

QString openFailureText(OpenFailure failure, const SerialLine& line, const QString& port, const QString& devicePath)
{
    QString reason;
    switch (failure) {
    case OpenFailure::NoSuchDevice: reason = QStringLiteral("no such device"); break;
    case OpenFailure::AccessDenied:
        reason = QStringLiteral("permission denied (the service needs the dialout group)");
        break;
    case OpenFailure::Busy: {
        reason = QStringLiteral("the port is in use by another program");
        if (const std::optional<PortHolder> holder = findPortHolder(devicePath))
            reason += QStringLiteral(" (%1, process %2)").arg(holder->name).arg(holder->pid);
        break;
    }
    case OpenFailure::ConnectionRefused: reason = QStringLiteral("connection refused: nothing listens at that port"); break;
    case OpenFailure::HostUnreachable: reason = QStringLiteral("the host is unreachable (%1)").arg(line.errorText()); break;
    case OpenFailure::UnknownHost: reason = QStringLiteral("unknown host (%1)").arg(line.errorText()); break;
    case OpenFailure::ConnectTimedOut: reason = QStringLiteral("the host did not answer (%1)").arg(line.errorText()); break;
    case OpenFailure::None:
    case OpenFailure::Other:
        reason = namesGateway(devicePath) ? QStringLiteral("the connection could not be made (%1)").arg(line.errorText())
                                          : QStringLiteral("the port could not be opened");
        break;
    }
    const QString named = devicePath == port ? port : QStringLiteral("%1 (%2)").arg(port, devicePath);
    return QStringLiteral("cannot open %1: %2").arg(named, reason);
}
