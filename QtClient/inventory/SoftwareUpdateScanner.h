#pragma once
// The scanner of pending operating-system updates. It reports nothing (always an empty
// record), so it never has new data.

#include "core/inventory/InventoryScanner.h"

class SoftwareUpdateScanner : public InventoryScanner {
    Q_OBJECT
public:
    explicit SoftwareUpdateScanner(QObject* parent = nullptr);
    ~SoftwareUpdateScanner() override;

    HXIMacOSClient runScanner() override;
};
