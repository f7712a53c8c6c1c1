#pragma once
// One of the machine's addresses with the display name of the interface that carries it.

#include <QHash>
#include <QString>

struct IpAddress {
    QString address;     // numeric form
    QString interface;   // display name of the interface that carries it

    bool operator==(const IpAddress&) const = default;
};

inline size_t qHash(const IpAddress& ip, size_t seed = 0)
{
    return qHash(ip.address, seed) ^ qHash(ip.interface, seed);
}
