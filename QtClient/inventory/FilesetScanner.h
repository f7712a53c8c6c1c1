#pragma once
// Reports the installed fileset revisions as the catalog lists them for the inventory. Main
// thread, where the catalog lives; rescans whenever the catalog changes.

#include "core/inventory/InventoryScanner.h"

class FilesetScanner : public InventoryScanner {
    Q_OBJECT
public:
    explicit FilesetScanner(QObject* parent = nullptr);

    bool runInThread() const override;
    HXIMacOSClient runScanner() override;
};
