/*
 * Builds the network part of the inventory: the interfaces with their addresses, which of them is
 * current, and the current IPv4 address. A change watch emits scanRequired, which is connected to
 * startScan, and that runs the scan at once on the calling thread. The parameterless runScanner
 * collects the system's interfaces and the primary one, then passes them to the overload that does
 * the work, so that one can also be fed interfaces made by hand.
 */
#include "core/inventory/NetworkScanner.h"

#include "core/foundation/Logger.h"
#include "core/platform/NetworkStatus.h"

#include "model/HXINetworkAddress.h"
#include "model/HXINetworkInterface.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QSet>

class NetworkScanner::Private {
public:
    std::unique_ptr<HX::NetworkChangeWatch> watch;
};

NetworkScanner::NetworkScanner(QObject* parent)
    : InventoryScanner(parent)
    , d(std::make_unique<Private>())
{
    // Connected before the watch starts, so an early change already finds its receiver. Going
    // through the signal also lets Qt queue the scan to this object's thread should the callback
    // run on another one.
    connect(this, &NetworkScanner::scanRequired, this, &InventoryScanner::startScan);
    d->watch = HX::networkStatus().watchChanges([this] { Q_EMIT scanRequired(); });
    if (!d->watch)
        LOG_FATAL("NetworkScanner: SCDynamicStoreSetNotificationKeys failed to register notification for network changes");
}

NetworkScanner::~NetworkScanner()
{
    // The callback holds a pointer to this scanner, so the watch ends first, while the object is
    // still whole.
    d->watch.reset();
}

bool NetworkScanner::runInThread() const
{
    return false;
}

HXIMacOSClient NetworkScanner::runScanner()
{
    return runScanner(getAllInterfaces(), getDefaultInterface());
}

QList<NetworkInterface> NetworkScanner::getAllInterfaces() const
{
    QList<NetworkInterface> interfaces;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces())
        interfaces.append(NetworkInterface(interface));
    return interfaces;
}

QString NetworkScanner::getDefaultInterface() const
{
    const QString primary = HX::networkStatus().primaryInterface();
    if (primary.isNull())
        return QString();
    // A name the system does not know has no hardware address, so it counts as a loopback too.
    if (NetworkInterface(QNetworkInterface::interfaceFromName(primary)).isLoopBack())
        return QString();
    return primary;
}

QString NetworkScanner::networkName(const NetworkInterface& interface) const
{
    HX::NetworkStatus& status = HX::networkStatus();
    const std::optional<bool> active = status.linkActive(interface.name());
    // An unknown link state is treated like an inactive one: no network name.
    if (!active || !*active)
        return QString();
    const QString wifi = status.wirelessNetworkName(interface.name());
    // A wired link, or a wireless one whose name cannot be read, falls back to the computer's
    // local domain name.
    return wifi.isNull() ? QHostInfo::localDomainName() : wifi;
}

// defaultInterface is taken by value because the loop may fill it in.
HXIMacOSClient NetworkScanner::runScanner(const QList<NetworkInterface>& interfaces, QString defaultInterface)
{
    HXIMacOSClient client;
    JsonObjectList<HXINetworkInterface> records;
    for (const NetworkInterface& interface : interfaces) {
        if (interface.isLoopBack())
            continue;
        HXINetworkInterface record;
        record.setInterface_name(interface.humanReadableName());
        record.setMac_address(interface.hardwareAddress());
        record.setNetwork_name(networkName(interface));
        // Matched on the system name, while the record shows the human-readable one; the two can
        // differ.
        record.setCurrent(!defaultInterface.isEmpty() && defaultInterface == interface.name());

        // Started anew for each interface: a repeated address is dropped within one interface but
        // kept when two interfaces share it.
        QSet<QString> seen;
        JsonObjectList<HXINetworkAddress> addresses;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            const QString text = ip.toString();
            if (seen.contains(text))
                continue;
            seen.insert(text);
            const bool ipv6 = ip.protocol() == QAbstractSocket::IPv6Protocol;
            HXINetworkAddress address;
            address.setIp_address(text);
            address.setIp_version(ipv6 ? HXINetworkAddress::EIp_version::IPv6 : HXINetworkAddress::EIp_version::IPv4);
            addresses.push_back(address);

            if (!client.getCurrent_ip_address().isEmpty() || ip.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            // Without a primary interface the first one with a routable IPv4 address stands in.
            if (defaultInterface.isEmpty() && !text.startsWith(QLatin1String("169.254."))) {
                // With no primary, en0 holding only a 169.254. address and en1 a routable one, en0
                // stays not current and en1 becomes the default. Storing the name keeps later
                // interfaces from being chosen too.
                defaultInterface = interface.name();
                record.setCurrent(true);
            }
            // A known primary interface is not held to the link-local test, so its 169.254.
            // address can become the current one.
            if (record.getCurrent())
                client.setCurrent_ip_address(text);
        }
        record.setNetwork_addresses(addresses);
        records.push_back(record);
    }
    client.setNetwork_interfaces(records);
    return client;
}
