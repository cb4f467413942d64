#pragma once

#include "bridge/poll_outcome.h"
#include "link/open_failure.h"
#include "link/rtu_master.h"

#include <QString>

// What went wrong with a request the master gave up on: its kind for the
// metrics, and the log's English line.
FailureReason failureReasonOf(const Transaction& transaction);
QString transactionFailureText(const Transaction& transaction, const RtuMaster& master);
