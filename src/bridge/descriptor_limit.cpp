#include "bridge/descriptor_limit.h"

#include <sys/resource.h>

#include <limits>

namespace {

std::size_t count(rlim_t limit)
{
    return limit == RLIM_INFINITY ? std::numeric_limits<std::size_t>::max() : std::size_t(limit);
}

}  // namespace

std::size_t descriptorsNeeded(std::size_t buses)
{
    return kDescriptorsBesides + kDescriptorsPerBus * buses;
}

DescriptorLimit descriptorLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return {};
    return {count(limit.rlim_cur), count(limit.rlim_max)};
}

DescriptorLimit raiseDescriptorLimit(std::size_t needed)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || count(limit.rlim_cur) >= needed)
        return descriptorLimit();
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    return descriptorLimit();
}

std::optional<QString> descriptorShortage(std::size_t buses)
{
    const std::size_t needed = descriptorsNeeded(buses);
    const DescriptorLimit limit = raiseDescriptorLimit(needed);
    if (limit.soft >= needed)
        return std::nullopt;
    return QStringLiteral("%1 buses need about %2 open descriptors, but this process may open only %3 "
                          "(LimitNOFILE= in the unit, ulimit -n in a shell): raise the limit, or share the buses "
                          "among bridges")
        .arg(buses)
        .arg(needed)
        .arg(limit.soft);
}
