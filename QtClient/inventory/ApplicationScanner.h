#pragma once
// Reports the installed applications, sorted, without the empty duplicates, and, while the
// collection of user data is allowed, with their usage figures from the application usage
// database. A pooled scanner. Turning the permission off empties the usage database and the
// next list carries no usage keys; every change of the permission starts a scan.

#include "QtClient/inventory/ProcessMonitor.h"

#include "core/inventory/InventoryScanner.h"

#include "model/HXIApplication.h"
#include "model/JsonObjectList.h"

#include <atomic>

class ApplicationScanner : public InventoryScanner {
    Q_OBJECT
public:
    explicit ApplicationScanner(QObject* parent = nullptr);
    ~ApplicationScanner() override;

    void slotAllowedUserDataCollectionChanged(bool allowed) override;
    HXIMacOSClient runScanner() override;

    // Orders by unique hash, the largest size first within one hash, and drops every later
    // entry of a hash whose size is 0 (so a hash whose entries all have size 0 keeps one).
    static void sortAndSanitizeApplicationList(JsonObjectList<HXIApplication>& applications);

    bool holdsProcessMonitor() const { return m_processMonitor != nullptr; }

private:
    ProcessMonitor* m_processMonitor = nullptr;
    // What the pooled scan reads: whether a monitor is held.
    std::atomic<bool> m_usageStatistics{false};
};
