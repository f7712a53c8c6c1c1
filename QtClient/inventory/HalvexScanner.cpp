#include "QtClient/inventory/HalvexScanner.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/inventory/InventorySources.h"
#include "QtClient/settings/PrefManager.h"

#include "core/foundation/HXSingleton.h"

#include <QMutexLocker>

HalvexScanner::HalvexScanner(QObject* parent)
    : InventoryScanner(parent)
{
    HX::Catalog* catalog = HX::Catalog::instance();
    HX::InventorySources* sources = HX::InventorySources::instance();
    // The signals' arguments do not matter: every one means "look again".
    connect(catalog, &HX::Catalog::connected, this, &InventoryScanner::startScan);
    connect(catalog, &HX::Catalog::newModelNumber, this, &InventoryScanner::startScan);
    connect(sources, &HX::InventorySources::lockStatusChanged, this, &InventoryScanner::startScan);
    connect(sources, &HX::InventorySources::policyChanged, this, &InventoryScanner::startScan);
}

bool HalvexScanner::runInThread() const
{
    return false;
}

HXIMacOSClient HalvexScanner::runScanner()
{
    HX::Catalog* catalog = HX::Catalog::instance();
    HX::InventorySources* sources = HX::InventorySources::instance();
    HXIMacOSClient record;
    if (!catalog->userID().isNull())
        record.setHalvex_id(qint64(quint64(catalog->userID())));
    {
        HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
        QMutexLocker lock(&HX::PrefManager::configLock());
        record.setHalvex_client_name(prefs->clientName);
    }
    record.setHalvex_model_number(catalog->modelNumber());
    record.setHalvex_client_locked(!sources->lastAllowed());
    record.setPolicies(sources->policyInfo());
    record.setSu_via_mdm(true);
    record.setIs_mdm_enrolled_from_device_perspective(sources->isMDMEnrolled());
    return record;
}
