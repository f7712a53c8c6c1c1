#include "QtClient/inventory/HalvexClientVersionScanner.h"

#include "core/foundation/HalvexVersion.h"

HalvexClientVersionScanner::HalvexClientVersionScanner(QObject* parent)
    : InventoryScanner(parent)
{
}

bool HalvexClientVersionScanner::runInThread() const
{
    return false;
}

HXIMacOSClient HalvexClientVersionScanner::runScanner()
{
    const HalvexVersion version;
    HXIMacOSClient record;
    record.setHalvex_client_version(version.toString(3));
    record.setHalvex_client_revision(version.revision());
    return record;
}
