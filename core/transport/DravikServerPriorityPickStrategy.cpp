/*
 * Uses the shared order unchanged: reachable relays first, then those still unknown.
 */
#include "core/transport/DravikServerPriorityPickStrategy.h"

namespace HX {

QList<DravikServerStatus> DravikServerPriorityPickStrategy::pickedServers(const QList<DravikServerStatus>& statuses) const
{
    return reachableOrder(statuses);
}

} // namespace HX
