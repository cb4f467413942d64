#include "bridge/failure_text.h"

#include "english/transaction_words.h"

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

QString transactionFailureText(const Transaction& transaction, const RtuMaster& master)
{
    return ::transactionFailureText(transaction, master.timeoutMs(), master.quietLimit().count());
}
