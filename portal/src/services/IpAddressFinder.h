#pragma once
// The machine's addresses for the information screen, each with its interface's display name.

#include "portal/src/services/IpAddress.h"

#include <QList>
#include <QString>

class IpAddressFinder {
public:
    virtual ~IpAddressFinder() = default;
    // Interface by interface in the system's order, loopback and link-local addresses left out,
    // IPv4 and IPv6 alike.
    QList<IpAddress> findMyIps();

protected:
    // The display name of the interface with this system name; the empty text when unknown.
    virtual QString _getInterfaceDisplayName(const QString& interface) = 0;
};
