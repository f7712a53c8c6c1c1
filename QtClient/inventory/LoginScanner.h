#pragma once
// Reports the users who logged in through the portal and the last logged-in user. Main
// thread, where the portal link keeps its logins; rescans when they change and when the
// server's permission to collect user data changes.

#include "core/inventory/InventoryScanner.h"

class LoginScanner : public InventoryScanner {
    Q_OBJECT
public:
    explicit LoginScanner(QObject* parent = nullptr);

    bool runInThread() const override;
    void slotAllowedUserDataCollectionChanged(bool allowed) override;
    HXIMacOSClient runScanner() override;
};
