#pragma once
// Configuration order decides among reachable relays.

#include "core/transport/DravikServerPickStrategy.h"

namespace HX {

class DravikServerPriorityPickStrategy : public DravikServerPickStrategy {
public:
    QList<DravikServerStatus> pickedServers(const QList<DravikServerStatus>& statuses) const override;
};

} // namespace HX
