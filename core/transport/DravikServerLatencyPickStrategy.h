#pragma once
// The fastest reachable relay first; equal latencies come in no particular order.

#include "core/transport/DravikServerPickStrategy.h"

namespace HX {

class DravikServerLatencyPickStrategy : public DravikServerPickStrategy {
public:
    QList<DravikServerStatus> pickedServers(const QList<DravikServerStatus>& statuses) const override;
};

} // namespace HX
