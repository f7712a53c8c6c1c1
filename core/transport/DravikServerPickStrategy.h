#pragma once
// Turns a list of relay statuses into the order in which the relays are to be tried.
// Strategies hold no state.

#include "core/transport/DravikServerStatus.h"

#include <QList>

#include <memory>

namespace HX {

class DravikServerPickStrategy {
public:
    virtual ~DravikServerPickStrategy();

    static std::unique_ptr<DravikServerPickStrategy> createDefaultStrategy();

    virtual QList<DravikServerStatus> pickedServers(const QList<DravikServerStatus>& statuses) const = 0;

    // The servers picked from `statuses` that come before their place in the order picked from
    // `reference`; `current`, when it answered on its alternate port first, alone.
    QList<DravikServerStatus> preferredServersAvailable(const QList<DravikServerStatus>& statuses,
                                                        const QList<DravikServerStatus>& reference,
                                                        const DravikServerStatus& current) const;

protected:
    virtual QList<DravikServerStatus> preferredServersAvailableImpl(const QList<DravikServerStatus>& picked,
                                                                    const QList<DravikServerStatus>& pickedReference,
                                                                    const DravikServerStatus& current) const;
    // Reachable ones with a measured latency, then unknown ones, each in list order.
    static QList<DravikServerStatus> reachableOrder(const QList<DravikServerStatus>& statuses);
};

} // namespace HX
