#include "device/device_rules.h"

#include "protocol/register_map.h"

std::variant<std::uint16_t, WriteProblem> parameterWriteValueOf(const QString& typed, int index,
                                                                const QLocale& locale)
{
    const RegisterEntry* entry = parameterEntry(index);
    if (!entry)
        return WriteProblem::NoSuchParameter;
    if (entry->readOnly())
        return WriteProblem::ReadOnly;
    if (const std::optional<std::uint16_t> value = parameterWriteValue(typed, index, locale))
        return *value;
    return WriteProblem::NotAValue;
}
