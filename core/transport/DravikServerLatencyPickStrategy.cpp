/*
 * Sorts what reachableOrder lets through by ascending latencyMs, so a relay at 12 ms is tried
 * before one at 40 ms.
 */
#include "core/transport/DravikServerLatencyPickStrategy.h"

#include <algorithm>

namespace HX {

QList<DravikServerStatus> DravikServerLatencyPickStrategy::pickedServers(const QList<DravikServerStatus>& statuses) const
{
    QList<DravikServerStatus> picked = reachableOrder(statuses);
    std::sort(picked.begin(), picked.end(), [](const DravikServerStatus& a, const DravikServerStatus& b) {
        return a.latencyMs < b.latencyMs;
    });
    return picked;
}

} // namespace HX
