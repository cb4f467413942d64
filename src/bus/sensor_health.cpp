#include "bus/sensor_health.h"

#include <algorithm>

SensorHealth::SensorHealth(std::int64_t longestGap, Availability known)
    : m_longestGap(std::max<std::int64_t>(longestGap, 1))
    , m_availability(known)
{
    // Known offline from before a reload: it keeps its place among the
    // sensors that are tried less often, and is tried at once.
    if (known == Availability::Offline)
        m_misses = kMissesToOffline;
}

bool SensorHealth::answered()
{
    m_misses = 0;
    m_gap = 1;
    m_nextTry = 0;
    const bool changed = m_availability != Availability::Online;
    m_availability = Availability::Online;
    return changed;
}

bool SensorHealth::missed(std::int64_t round)
{
    ++m_misses;
    if (m_misses < kMissesToOffline)
        return false;
    m_gap = std::min(m_gap * 2, m_longestGap);
    m_nextTry = round + m_gap;
    const bool changed = m_availability != Availability::Offline;
    m_availability = Availability::Offline;
    return changed;
}
