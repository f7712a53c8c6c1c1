#include "QtClient/inventory/InventorySources.h"

#include "core/installers/InstallerInfo.h"
#include "core/services/ProfileHelper.h"

#include <QCoreApplication>

namespace HX {

InventorySources::InventorySources()
{
    resetToDefaults();
}

InventorySources* InventorySources::instance()
{
    // Never destroyed: pooled scans may still ask while the process winds down. It lives in
    // the main thread whichever thread asks first.
    static InventorySources* sources = [] {
        auto* made = new InventorySources();
        if (QCoreApplication* app = QCoreApplication::instance())
            made->moveToThread(app->thread());
        return made;
    }();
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
    isMDMEnrolled = [] { return ProfileHelper::isMDMEnrolled(); };
    filesetsForInventory = [] { return JsonObjectList<HXIFileset>(); };
    installedApplications = [](QFutureWatcherBase* watcher) { return InstallerInfo::enumerateInstalledProducts(watcher); };
}

} // namespace HX
