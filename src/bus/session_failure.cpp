#include "bus/session_failure.h"

FailureKind failureKindOf(const Transaction& transaction)
{
    if (heardNobody(transaction))
        return FailureKind::Timeout;
    switch (transaction.result) {
    case Transaction::Result::Damaged:
    case Transaction::Result::OtherReply: return FailureKind::Damaged;
    case Transaction::Result::Exception: return FailureKind::Exception;
    case Transaction::Result::NotQuiet: return FailureKind::LineNotQuiet;
    case Transaction::Result::Flooded: return FailureKind::Flood;
    case Transaction::Result::PortFailed: return FailureKind::Port;
    case Transaction::Result::Answer:
    case Transaction::Result::NoReply:
    case Transaction::Result::Stopped: break;
    }
    return FailureKind::Timeout;
}
