#pragma once

#include "bridge/poll_outcome.h"
#include "link/open_failure.h"
#include "link/rtu_master.h"

#include <QString>

// What went wrong, in the log's English: a request the master gave up on,
// and a line that would not open.
FailureReason failureReasonOf(const Transaction& transaction);
QString transactionFailureText(const Transaction& transaction, int timeoutMs);
QString openFailureText(OpenFailure failure, const SerialLine& line, const QString& port, const QString& devicePath);
