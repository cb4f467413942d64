#include "cli/lost_connection.h"

Outcome<Reading> readingAfterReconnect(SensorSession& session, const Reopen& reopen)
{
    if (session.portFailed() && reopen) {
        if (const QString failure = reopen(); !failure.isEmpty())
            return Outcome<Reading>::failed(failure);
    }
    return session.readMeasurements();
}
