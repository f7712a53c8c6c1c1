/*
 * Fills a StatusSources record with functions that fetch the client id, the machine fingerprint
 * and the archived mark at the moment they are called, then installs the record.
 */
#include "QtClient/daemon/RoomHooks.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/server/ClientFingerprint.h"
#include "QtClient/server/ServerConnection.h"
#include "QtClient/status/StatusSources.h"

#include "core/foundation/HXSingleton.h"

namespace HX {

void installStatusRoomHooks()
{
    StatusSources sources;
    // The catalog only when it exists: the status record never makes one.
    sources.clientId = [] {
        const Catalog* catalog = Catalog::instanceIfCreated();
        return catalog ? catalog->userID() : ucgid_t(0);
    };
    sources.machineFingerprint = [] { return HXSingleton<ClientFingerprint>::instance()->getMachineFingerprint(); };
    sources.archived = [] {
        const Catalog* catalog = Catalog::instanceIfCreated();
        // False as well while there is no catalog or the catalog has no server connection.
        return catalog && catalog->serverConnection() && catalog->serverConnection()->archived_;
    };
    installStatusSources(sources);
}

} // namespace HX
