#pragma once
// Reports the network interfaces that are not loopbacks (name, hardware address, network name,
// whether it is the current one, its addresses) and the device's current IPv4 address. Runs on
// its own (the main) thread, and scans again whenever the system reports a network change.
//
// The current interface is the system's primary interface when that is no loopback; failing
// that, the first interface with an IPv4 address outside 169.254.0.0/16. The current address
// is the current interface's first IPv4 address.

#include "core/inventory/InventoryScanner.h"
#include "core/inventory/NetworkInterface.h"

#include <QList>
#include <QString>

#include <memory>

class NetworkScanner : public InventoryScanner {
    Q_OBJECT
public:
    explicit NetworkScanner(QObject* parent = nullptr);
    // Stops the change notifications first, so none reaches a scanner on its way out.
    ~NetworkScanner() override;

    bool runInThread() const override;
    HXIMacOSClient runScanner() override;
    // The scan over the given interfaces and primary interface name (made-up ones in tests).
    HXIMacOSClient runScanner(const QList<NetworkInterface>& interfaces, QString defaultInterface);

    // Every interface the system reports, in its order.
    QList<NetworkInterface> getAllInterfaces() const;
    // The primary interface's name; empty when there is none or it is a loopback.
    QString getDefaultInterface() const;
    // The Wi-Fi network's name, or the local DNS domain, for an interface whose link is
    // active; a null string otherwise.
    QString networkName(const NetworkInterface& interface) const;

Q_SIGNALS:
    void scanRequired();

private:
    class Private;
    std::unique_ptr<Private> d;
};
