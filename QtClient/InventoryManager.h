#pragma once
// The inventory manager. Least form: the signals and slots the main controller and the entry
// use; its scanners arrive with their own work. A run of the (absent) standard scanners ends
// at once, so a verify-only run still reaches its end. Main thread.

#include <QObject>

namespace HX {
class MainController;
}

class InventoryManager : public QObject {
    Q_OBJECT
public:
    explicit InventoryManager(HX::MainController* controller);

public Q_SLOTS:
    void runVerifyNow();
    void updateClientInInventory(bool force);
    void runScannersWhenCurrentUpstreamChanged();
    void resetAndRunStandardScanners();

Q_SIGNALS:
    void expressScannersCompleted();
    void finishedRunningScanners();
    void customFieldDefinitionReceived();
};
