#include "bridge/bridge_log.h"

#include <cstdio>

void logEvent(const QString& line)
{
    const QByteArray text = (QStringLiteral("tv4182e-bridge: ") + line + QLatin1Char('\n')).toUtf8();
    // stderr is unbuffered: the line goes out whole, at once.
    std::fwrite(text.constData(), 1, std::size_t(text.size()), stderr);
}
