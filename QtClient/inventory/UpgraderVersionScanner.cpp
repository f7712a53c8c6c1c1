#include "QtClient/inventory/UpgraderVersionScanner.h"

#include "QtClient/upgrade/ClientUpgraderManager.h"

#include "core/foundation/Logger.h"

UpgraderVersionScanner::UpgraderVersionScanner(QObject* parent)
    : InventoryScanner(parent)
{
}

bool UpgraderVersionScanner::runInThread() const
{
    return false;
}

HXIMacOSClient UpgraderVersionScanner::runScanner()
{
    QString version;
    {
        ClientUpgraderManager manager;
        version = manager.getInstalledUpgraderVersion();
    }
    HXIMacOSClient record;
    if (version.isEmpty()) {
        LOG_DEBUG("UpgraderVersionScanner: No upgrader version found");
        return record;
    }
    LOG_DEBUG("UpgraderVersionScanner: Found upgrader version: %1", version);
    record.setHalvex_upgrader_version(version);
    return record;
}
