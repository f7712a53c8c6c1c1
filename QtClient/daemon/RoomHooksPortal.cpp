#include "QtClient/daemon/RoomHooks.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/inventory/AnalyticsManager.h"
#include "QtClient/kiosk/PortalHooks.h"

#include "core/foundation/HXSingleton.h"

namespace HX {

void installPortalRoomHooks()
{
    PortalHooks hooks;
    // Only the catalog that exists: a position source made before it has no portal to ask.
    hooks.catalogPortal = []() -> KioskServer* {
        Catalog* catalog = Catalog::instanceIfCreated();
        return catalog ? catalog->kioskServer() : nullptr;
    };
    // The analytics are made at start-up, before the portal link; their counters are locked.
    hooks.appInstalled = [] { HXSingleton<AnalyticsManager>::instance()->reportKioskAppInstall(); };
    hooks.appUninstalled = [] { HXSingleton<AnalyticsManager>::instance()->reportKioskAppUninstall(); };
    hooks.appReinstalled = [] { HXSingleton<AnalyticsManager>::instance()->reportKioskAppReinstall(); };
    installPortalHooks(hooks);
}

} // namespace HX
