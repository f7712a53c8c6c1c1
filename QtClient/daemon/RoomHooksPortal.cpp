#include "QtClient/daemon/RoomHooks.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/inventory/AnalyticsManager.h"
#include "QtClient/kiosk/PortalHooks.h"

#include "core/foundation/HXSingleton.h"

namespace HX {

void installPortalRoomHooks()
{
    PortalHooks hooks;
    // Makes the catalog when none exists yet, as the position source always did.
    hooks.catalogPortal = [] { return Catalog::instance()->kioskServer(); };
    // The analytics are made at start-up, before the portal link; their counters are locked.
    hooks.appInstalled = [] { HXSingleton<AnalyticsManager>::instance()->reportKioskAppInstall(); };
    hooks.appUninstalled = [] { HXSingleton<AnalyticsManager>::instance()->reportKioskAppUninstall(); };
    hooks.appReinstalled = [] { HXSingleton<AnalyticsManager>::instance()->reportKioskAppReinstall(); };
    installPortalHooks(hooks);
}

} // namespace HX
