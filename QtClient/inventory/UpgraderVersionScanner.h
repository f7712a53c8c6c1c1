#pragma once
// Reports the installed upgrade helper's version, when the helper answers. Main thread: the
// question blocks it for at most the helper's 5000 ms.

#include "core/inventory/InventoryScanner.h"

class UpgraderVersionScanner : public InventoryScanner {
    Q_OBJECT
public:
    explicit UpgraderVersionScanner(QObject* parent = nullptr);

    bool runInThread() const override;
    HXIMacOSClient runScanner() override;
};
