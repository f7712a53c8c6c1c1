#include "QtClient/inventory/FilesetScanner.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/inventory/InventorySources.h"

FilesetScanner::FilesetScanner(QObject* parent)
    : InventoryScanner(parent)
{
    connect(HX::Catalog::instance(), &HX::Catalog::catalogChanged, this, &InventoryScanner::startScan);
}

bool FilesetScanner::runInThread() const
{
    return false;
}

HXIMacOSClient FilesetScanner::runScanner()
{
    HXIMacOSClient record;
    record.setFilesets(HX::InventorySources::instance()->filesetsForInventory());
    return record;
}
