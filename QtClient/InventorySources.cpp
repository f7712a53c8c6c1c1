#include "QtClient/InventorySources.h"

namespace HX {

InventorySources::InventorySources()
{
    resetToDefaults();
}

InventorySources* InventorySources::instance()
{
    // Made on the main thread by the first scanner (or the part installing its answers).
    static InventorySources* sources = new InventorySources();
    return sources;
}

void InventorySources::resetToDefaults()
{
    allowedUserDataCollection = [] { return false; };
    lastAllowed = [] { return true; };
    upstream = [] { return UpstreamState(); };
    userLoginListSortedByLoginTime = [] { return JsonObjectList<HXIUserLogin>(); };
    saveUserLogins = [] {};
    policyInfo = [] { return JsonObjectList<HXIPolicy>(); };
    isMDMEnrolled = [] { return false; };
    filesetsForInventory = [] { return JsonObjectList<HXIFileset>(); };
    installedApplications = [](QFutureWatcherBase*) { return JsonObjectList<HXIApplication>(); };
}

} // namespace HX
