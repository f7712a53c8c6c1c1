// What a revision hands up to the rooms above it.
#include "QtClient/daemon/RoomHooks.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/fileset/RevisionOwner.h"
#include "QtClient/fileset/ScriptPlaceholders.h"
#include "QtClient/installers/AutopkgPackageManager.h"
#include "QtClient/inventory/InventoryManager.h"
#include "QtClient/server/ServerConnection.h"

#include <memory>

namespace HX {

void installFilesetRoomHooks()
{
    // Only the catalog that exists: a revision or an installer run never makes one.
    RevisionOwner::installSource([]() -> RevisionOwner* { return Catalog::instanceIfCreated(); });

    // The catalog is made when none exists yet: its connection's bus answers the AutoPkg lookups.
    FilesetContainer::setAutopkgManagerFactory([](FilesetContainer* revision) -> std::unique_ptr<ThirdPartyPackageManager> {
        const ServerConnection* connection = Catalog::instance()->serverConnection();
        return std::make_unique<AutopkgPackageManager>(revision, connection ? connection->messagingController() : nullptr);
    });

    ScriptPlaceholders placeholders;
    // Only the inventory manager that runs: a script never makes one.
    placeholders.note = [](const QStringList& texts) {
        if (const std::shared_ptr<InventoryManager> inventory = InventoryManager::current())
            inventory->noteVariablesFromScript(texts);
    };
    placeholders.replace = [](const QString& text) {
        const std::shared_ptr<InventoryManager> inventory = InventoryManager::current();
        return inventory ? inventory->replaceCacheValues(text) : text;
    };
    installScriptPlaceholders(placeholders);
}

} // namespace HX
