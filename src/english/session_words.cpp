#include "english/session_words.h"

#include "english/transaction_words.h"
#include "protocol/register_map.h"

QString requestFailureText(const RequestFailure& failure)
{
    return transactionFailureText(failure.transaction, int(failure.timeout.count()), failure.quietLimit.count());
}

QString sessionFailureText(const SessionFailure& failure)
{
    const QString request = requestFailureText(failure.request);
    const QString severalSensors = QStringLiteral("several sensors may share the line and answer it at once: "
                                                  "find each with scan (see --help)");
    switch (failure.kind) {
    case SessionFailure::Kind::Unanswered:
        break;
    case SessionFailure::Kind::ReadBackUnanswered:
        return QStringLiteral("written, but reading it back: ") + request;
    case SessionFailure::Kind::ReadBackDiffers: {
        const RegisterEntry* entry = parameterEntry(failure.parameterIndex);
        return QStringLiteral("wrote %1 (register value %2) but read back %3 (register value %4)")
            .arg(displayText(entry->display, failure.written, QLocale::c()))
            .arg(failure.written)
            .arg(displayText(entry->display, failure.readBack, QLocale::c()))
            .arg(failure.readBack);
    }
    case SessionFailure::Kind::SeveralMayAnswer:
        if (failure.gatewayDropsDamaged)
            return QStringLiteral("%1; the gateway passes no damaged reply on, so %2").arg(request, severalSensors);
        return QStringLiteral("%1; %2").arg(request, severalSensors);
    case SessionFailure::Kind::NotConfirmed:
        return QStringLiteral("the change was acknowledged, but at address %1: %2").arg(failure.newAddress).arg(request);
    }
    return request;
}

QString sensorCountText(std::size_t sensors)
{
    return sensors == 1 ? QStringLiteral("1 sensor") : QStringLiteral("%1 sensors").arg(sensors);
}

QString roundsSkippedText(std::size_t sensors, std::chrono::milliseconds took, std::chrono::milliseconds period)
{
    return QStringLiteral("a round of %1 took %2 ms, longer than the period of %3 ms; rounds whose whole period "
                          "has passed are skipped (said once)")
        .arg(sensorCountText(sensors))
        .arg(took.count())
        .arg(period.count());
}
