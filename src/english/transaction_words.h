#pragma once

#include "link/rtu_master.h"
#include "protocol/reply_scan.h"

#include <QString>

// What became of a request, in the English of the command line and the
// bridge's log.

// What an exception code means: "illegal data address".
QString exceptionMeaning(ExceptionReason reason);

// What went wrong with a transaction that got no answer, in one line: "no
// reply within 500 ms (3 tries)", "the device refused it: exception 2
// (illegal data address)". `quietLimitMs` is the master's limit for a quiet line.
QString transactionFailureText(const Transaction& transaction, int timeoutMs, qint64 quietLimitMs);
