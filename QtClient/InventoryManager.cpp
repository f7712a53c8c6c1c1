#include "QtClient/InventoryManager.h"

#include "QtClient/MainController.h"

#include <QTimer>

InventoryManager::InventoryManager(HX::MainController* controller)
{
    connect(this, &InventoryManager::expressScannersCompleted, controller, &HX::MainController::continueVerification,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
    connect(controller, &HX::MainController::verifyDone, this, &InventoryManager::resetAndRunStandardScanners,
            Qt::UniqueConnection);
    // The first standard run starts with the event loop.
    QTimer::singleShot(0, this, &InventoryManager::resetAndRunStandardScanners);
}

void InventoryManager::runVerifyNow()
{
    QTimer::singleShot(0, this, &InventoryManager::expressScannersCompleted);
}

void InventoryManager::updateClientInInventory(bool) {}

void InventoryManager::runScannersWhenCurrentUpstreamChanged() {}

void InventoryManager::resetAndRunStandardScanners()
{
    Q_EMIT finishedRunningScanners();
}
