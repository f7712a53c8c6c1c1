#include "QtClient/inventory/PortalInventoryAnswers.h"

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
    GeoLocationScanner::setPositionSourceFactory(&GeoPositionInfoSourceFactory::createPlatformSource);
}

} // namespace HX
