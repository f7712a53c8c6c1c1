#pragma once
// Hardware, security and operating-system facts of the computer: names, serial number,
// processor, memory, disk sizes, System Integrity Protection, FileVault, content caching, the
// active directory user, the operating system and the time zone. A pooled scanner.

#include "core/inventory/InventoryScanner.h"

#include "model/HXIOperatingSystem.h"

class HXIClient;

class SystemInfoScanner : public InventoryScanner {
    Q_OBJECT

public:
    explicit SystemInfoScanner(QObject* parent = nullptr);
    ~SystemInfoScanner() override;

    HXIMacOSClient runScanner() override;

    // The platform-neutral facts.
    static void gatherSystemInfo(HXIClient& client);
    // Those, then the manufacturer and the firmware version.
    static void gatherSystemInfo(HXIMacOSClient& client);
    static HXIOperatingSystem gatherOperatingSystem();
};
