#include "portal/src/services/IpAddressFinder.h"

#include <QNetworkInterface>

QList<IpAddress> IpAddressFinder::findMyIps()
{
    QList<IpAddress> found;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& interface : interfaces) {
        QList<QString> addresses;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.isLoopback() || ip.isLinkLocal() || ip.isNull())
                continue;
            addresses.append(ip.toString());
        }
        if (addresses.isEmpty())
            continue;
        const QString name = _getInterfaceDisplayName(interface.name());
        for (const QString& address : addresses)
            found.append(IpAddress{address, name});
    }
    return found;
}
