#include "QtClient/inventory/PortalInventoryAnswers.h"

#include "QtClient/inventory/AnalyticsManager.h"
#include "QtClient/inventory/GeoLocationScanner.h"
#include "QtClient/inventory/InventorySources.h"
#include "QtClient/kiosk/KioskGeoPositionInfoSource.h"
#include "QtClient/kiosk/KioskServer.h"

#include <QPointer>

namespace HX {

void providePortalInventoryAnswers(KioskServer* server)
{
    InventorySources* sources = InventorySources::instance();
    // The scans may still ask while the process winds down.
    const QPointer<KioskServer> self(server);
    sources->userLoginListSortedByLoginTime = [self] {
        return self ? self->userLoginListSortedByLoginTime() : JsonObjectList<HXIUserLogin>();
    };
    sources->saveUserLogins = [self] {
        if (self)
            self->saveData();
    };
    QObject::connect(server, &KioskServer::loggedInUserDataChanged, sources, &InventorySources::loggedInUserDataChanged,
                     Qt::UniqueConnection);
    GeoLocationScanner::setPositionSourceFactory(
        [self](QObject* parent) { return GeoPositionInfoSourceFactory::createPlatformSource(self.data(), parent); });
}

void countPortalAppRequests(KioskServer& server, AnalyticsManager& analytics)
{
    QObject::connect(&server, &KioskServer::appInstallRequested, &analytics, &AnalyticsManager::reportKioskAppInstall,
                     Qt::UniqueConnection);
    QObject::connect(&server, &KioskServer::appUninstallRequested, &analytics,
                     &AnalyticsManager::reportKioskAppUninstall, Qt::UniqueConnection);
    QObject::connect(&server, &KioskServer::appReinstallRequested, &analytics,
                     &AnalyticsManager::reportKioskAppReinstall, Qt::UniqueConnection);
}

} // namespace HX
