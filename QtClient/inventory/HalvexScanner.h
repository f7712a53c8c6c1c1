#pragma once
// Reports the client's identity and standing at the server: its id, name and model number,
// whether the server locked it, its active policies and its MDM enrolment. Main thread; rescans
// when the catalog connects or gets a new model, when the lock state changes and when a new
// policy is taken over.

#include "core/inventory/InventoryScanner.h"

class HalvexScanner : public InventoryScanner {
    Q_OBJECT
public:
    explicit HalvexScanner(QObject* parent = nullptr);

    bool runInThread() const override;
    HXIMacOSClient runScanner() override;
};
