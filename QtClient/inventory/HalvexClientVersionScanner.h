#pragma once
// Reports the daemon's own version (major.minor.patch) and revision. Main thread.

#include "core/inventory/InventoryScanner.h"

class HalvexClientVersionScanner : public InventoryScanner {
    Q_OBJECT
public:
    explicit HalvexClientVersionScanner(QObject* parent = nullptr);

    bool runInThread() const override;
    HXIMacOSClient runScanner() override;
};
