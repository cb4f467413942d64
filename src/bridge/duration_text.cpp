#include "bridge/duration_text.h"

namespace {

using namespace std::chrono;

// Ten years: longer than any period or timeout means a mistake, and keeps
// the sums below far from overflowing.
constexpr milliseconds kLongest = hours{24 * 365 * 10};

std::optional<milliseconds> unitNamed(QStringView unit)
{
    if (unit == u"ms")
        return milliseconds{1};
    if (unit == u"s")
        return seconds{1};
    if (unit == u"m")
        return minutes{1};
    if (unit == u"h")
        return hours{1};
    return std::nullopt;
}

}  // namespace

std::optional<milliseconds> positiveDuration(const QString& text)
{
    milliseconds total{0};
    qsizetype at = 0;
    if (text.isEmpty())
        return std::nullopt;
    while (at < text.size()) {
        const qsizetype numberStart = at;
        while (at < text.size() && text[at].isDigit() && text[at].unicode() < 128)
            ++at;
        const qsizetype unitStart = at;
        while (at < text.size() && text[at].isLetter())
            ++at;
        if (numberStart == unitStart || unitStart == at || unitStart - numberStart > 9)
            return std::nullopt;
        const std::optional<milliseconds> unit = unitNamed(QStringView(text).mid(unitStart, at - unitStart));
        if (!unit)
            return std::nullopt;
        total += *unit * text.mid(numberStart, unitStart - numberStart).toLongLong();
        if (total > kLongest)
            return std::nullopt;
    }
    if (total <= milliseconds::zero())
        return std::nullopt;
    return total;
}

QString durationText(milliseconds duration)
{
    const auto ms = duration.count();
    if (ms < 1000)
        return QStringLiteral("%1 ms").arg(ms);
    if (ms % 60000 == 0)
        return QStringLiteral("%1 min").arg(ms / 60000);
    if (ms % 1000 == 0)
        return QStringLiteral("%1 s").arg(ms / 1000);
    return QStringLiteral("%1 s").arg(double(ms) / 1000.0, 0, 'f', ms % 100 == 0 ? 1 : 3);
}
