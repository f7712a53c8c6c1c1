// What the server link hands up to the rooms above it when no owner can: the inventory's
// answers, the catalog's disconnection and its connection for the download managers.
#include "QtClient/daemon/RoomHooks.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/inventory/InventorySources.h"
#include "QtClient/policies/PolicyManager.h"
#include "QtClient/server/ServerConnection.h"
#include "QtClient/server/ServerLinkHooks.h"

#include <QPointer>

namespace HX {
namespace {

void provideInventoryAnswers(ServerConnection* connection)
{
    InventorySources* sources = InventorySources::instance();
    // The scans may still ask while the process winds down.
    const QPointer<PolicyManager> policies(connection->policyManager());
    sources->policyInfo = [policies] { return policies ? policies->policyInfo() : JsonObjectList<HXIPolicy>(); };
    // A connection without owner has no policy manager.
    if (connection->policyManager())
        QObject::connect(connection->policyManager(), &PolicyManager::policyChanged, sources,
                         &InventorySources::policyChanged);
    const QPointer<ServerConnection> self(connection);
    sources->allowedUserDataCollection = [self] { return self && self->allowUserDataCollection(); };
    sources->lastAllowed = [self] { return !self || self->lastAllowed(); };
    // Read from the pool: these three are safe on any thread.
    sources->upstream = [self] {
        UpstreamState state;
        if (self) {
            state.host = self->currentUpstreamHost();
            state.port = self->currentUpstreamPort();
            state.messagingUpstream = self->currentMessagingUpstream();
        }
        return state;
    };
    QObject::connect(connection, &ServerConnection::lockStatusChanged, sources, &InventorySources::lockStatusChanged,
                     Qt::UniqueConnection);
    sources->filesetsForInventory = [] {
        Catalog* catalog = Catalog::instanceIfCreated();
        return catalog ? catalog->getListForInventory() : JsonObjectList<HXIFileset>();
    };
}

} // namespace

void installServerRoomHooks()
{
    // The rest of what a connection asks comes from its owner, the catalog (CatalogServerLink.cpp).
    ServerLinkHooks hooks;
    hooks.provideInventoryAnswers = &provideInventoryAnswers;
    hooks.disconnected = [] {
        // A catalog that does not exist yet starts disconnected; making one here would read the
        // catalog file long before the main controller is set up.
        if (Catalog* catalog = Catalog::instanceIfCreated())
            catalog->setConnected(false);
    };
    hooks.catalogConnection = [] {
        Catalog* catalog = Catalog::instanceIfCreated();
        return catalog ? catalog->serverConnection() : nullptr;
    };
    installServerLinkHooks(hooks);
}

} // namespace HX
