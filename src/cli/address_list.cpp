#include "cli/address_list.h"

#include <QStringList>

#include <algorithm>

namespace {

std::optional<int> addressIn(QStringView word, int lowest, int highest)
{
    bool ok = false;
    const int value = word.toInt(&ok, 10);
    // Digits only: no sign, no blank, no other base.
    if (!ok || word.isEmpty() || !word.front().isDigit() || !word.back().isDigit() || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> addressList(const QString& text, int lowest, int highest)
{
    std::vector<std::uint8_t> addresses;
    const auto add = [&addresses](int address) {
        if (std::find(addresses.begin(), addresses.end(), address) == addresses.end())
            addresses.push_back(std::uint8_t(address));
    };
    for (const QStringView item : QStringView(text).split(QLatin1Char(','))) {
        const qsizetype dash = item.indexOf(QLatin1Char('-'));
        const std::optional<int> first = addressIn(dash < 0 ? item : item.left(dash), lowest, highest);
        const std::optional<int> last = dash < 0 ? first : addressIn(item.mid(dash + 1), lowest, highest);
        if (!first || !last || *last < *first)
            return std::nullopt;
        for (int address = *first; address <= *last; ++address)
            add(address);
    }
    return addresses;
}
