#include "english/transaction_words.h"

#include "protocol/hex_text.h"

QString exceptionMeaning(ExceptionReason reason)
{
    switch (reason) {
    case ExceptionReason::IllegalFunction: return QStringLiteral("illegal function");
    case ExceptionReason::IllegalDataAddress: return QStringLiteral("illegal data address");
    case ExceptionReason::IllegalDataValue: return QStringLiteral("illegal data value");
    case ExceptionReason::ServerDeviceFailure: return QStringLiteral("server device failure");
    case ExceptionReason::Acknowledge: return QStringLiteral("acknowledge: the device is still working on it");
    case ExceptionReason::ServerDeviceBusy: return QStringLiteral("server device busy");
    case ExceptionReason::MemoryParityError: return QStringLiteral("memory parity error");
    case ExceptionReason::GatewayPathUnavailable: return QStringLiteral("gateway path unavailable");
    case ExceptionReason::GatewayTargetFailed: return QStringLiteral("gateway target device failed to respond");
    case ExceptionReason::Unknown: break;
    }
    return QStringLiteral("unknown exception");
}

QString transactionFailureText(const Transaction& transaction, int timeoutMs, qint64 quietLimitMs)
{
    const QString tries = transaction.tries == 1 ? QStringLiteral("1 try") : QStringLiteral("%1 tries").arg(transaction.tries);
    switch (transaction.result) {
    case Transaction::Result::Answer:
        break;
    case Transaction::Result::Exception:
        return QStringLiteral("the device refused it: exception %1 (%2)")
            .arg(transaction.exceptionCode)
            .arg(exceptionMeaning(exceptionReason(transaction.exceptionCode)));
    case Transaction::Result::NoReply:
        return QStringLiteral("no reply within %1 ms (%2)").arg(timeoutMs).arg(tries);
    case Transaction::Result::Damaged:
        if (transaction.reply.isEmpty())
            return QStringLiteral("only damaged replies (%1)").arg(tries);
        return QStringLiteral("only damaged replies (%1); the last try received %2")
            .arg(tries, cappedHexText(transaction.reply));
    case Transaction::Result::OtherReply:
        // A whole, good frame, but the answer to another request: not damaged, and not this one's.
        return QStringLiteral("no answer to it (%1); the last try received a reply to another request, %2")
            .arg(tries, cappedHexText(transaction.reply));
    case Transaction::Result::NotQuiet:
        return QStringLiteral("the line did not fall quiet, so nothing could be sent safely (%1 with nothing asked "
                              "within %2 ms; the last: %3)")
            .arg(transaction.noiseBytes == 1 ? QStringLiteral("1 byte")
                                             : QStringLiteral("%1 bytes").arg(transaction.noiseBytes))
            .arg(quietLimitMs)
            .arg(replyHexText(transaction.noiseTail).mid(1));
    case Transaction::Result::Flooded:
        return QStringLiteral("the line is flooded: %1 bytes came in one wait, more than any reply could be; not "
                              "tried again (the last: %2)")
            .arg(transaction.noiseBytes)
            .arg(replyHexText(transaction.noiseTail).mid(1));
    case Transaction::Result::Stopped:
        return QStringLiteral("stopped while it waited");
    case Transaction::Result::PortFailed:
        return QStringLiteral("the port failed: %1").arg(transaction.portError);
    }
    return {};
}

