#pragma once
// Reports how the client is configured and which upstream it uses: the Dravik relay slots, the
// server address, message routing, the current upstream (request and messaging) and the
// remote-access policy. An express scanner that runs on the thread pool: it reads the
// configuration under its lock and the upstream as one copy.

#include "core/inventory/InventoryScanner.h"

#include "model/HXIDravikSource.h"
#include "model/JsonObjectList.h"

class ClientConfigurationScanner : public InventoryScanner {
    Q_OBJECT
public:
    explicit ClientConfigurationScanner(QObject* parent = nullptr);
    ~ClientConfigurationScanner() override;

    bool expressDelivery() const override;
    HXIMacOSClient runScanner() override;

    // One source per configured slot, in slot order; the order number is the slot number.
    static JsonObjectList<HXIDravikSource> gatherDravikSourceList();
};
