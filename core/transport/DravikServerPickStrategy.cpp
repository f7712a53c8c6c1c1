/*
 * Holds what the pick strategies share: the filter that drops unreachable relays, and the
 * comparison of a new order with a reference order. A strategy supplies pickedServers, and both
 * lists go through it before they are compared, so that positions in them mean the same.
 */
#include "core/transport/DravikServerPickStrategy.h"

#include "core/transport/DravikServerPriorityPickStrategy.h"

namespace HX {

DravikServerPickStrategy::~DravikServerPickStrategy() = default;

std::unique_ptr<DravikServerPickStrategy> DravikServerPickStrategy::createDefaultStrategy()
{
    return std::make_unique<DravikServerPriorityPickStrategy>();
}

QList<DravikServerStatus> DravikServerPickStrategy::preferredServersAvailable(const QList<DravikServerStatus>& statuses,
                                                                              const QList<DravikServerStatus>& reference,
                                                                              const DravikServerStatus& current) const
{
    return preferredServersAvailableImpl(pickedServers(statuses), pickedServers(reference), current);
}

QList<DravikServerStatus> DravikServerPickStrategy::preferredServersAvailableImpl(
    const QList<DravikServerStatus>& picked, const QList<DravikServerStatus>& pickedReference,
    const DravikServerStatus& current) const
{
    QList<DravikServerStatus> result;
    for (qsizetype i = 0; i < picked.size(); ++i) {
        const DravikServerStatus& entry = picked.at(i);
        // Each earlier pass has added an entry, so an empty result means that this is the first
        // one.
        if (entry.host == current.host && entry.port == current.port && entry.viaAlternatePort && result.isEmpty())
            return {entry};
        // With A, B, C picked and B, C as reference, A is new and kept, then B (place 0, now 1)
        // ends the loop. Equal orders give an empty list.
        const qsizetype at = pickedReference.indexOf(entry);
        if (at >= 0 && at <= i)
            break;
        result.append(entry);
    }
    return result;
}

QList<DravikServerStatus> DravikServerPickStrategy::reachableOrder(const QList<DravikServerStatus>& statuses)
{
    // Two passes keep the list order within each group.
    QList<DravikServerStatus> order;
    for (const DravikServerStatus& s : statuses)
        if (s.status == DravikServerStatus::Reachable && s.latencyMs >= 0)
            order.append(s);
    for (const DravikServerStatus& s : statuses)
        if (s.status == DravikServerStatus::Unknown)
            order.append(s);
    return order;
}

} // namespace HX
