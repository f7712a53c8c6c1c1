#include "QtClient/inventory/SoftwareUpdateScanner.h"

SoftwareUpdateScanner::SoftwareUpdateScanner(QObject* parent)
    : InventoryScanner(parent)
{
}

SoftwareUpdateScanner::~SoftwareUpdateScanner()
{
    waitForScan();
}

HXIMacOSClient SoftwareUpdateScanner::runScanner()
{
    return HXIMacOSClient();
}
