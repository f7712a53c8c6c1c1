#pragma once
// The machine's addresses for the information screen, each with its interface's display name.

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

struct IpAddress {
    QString address;     // numeric form
    QString interface;   // display name of the interface that carries it

    bool operator==(const IpAddress&) const = default;
};

inline size_t qHash(const IpAddress& ip, size_t seed = 0)
{
    return qHash(ip.address, seed) ^ qHash(ip.interface, seed);
}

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

// Display names from the runner (its "getNetworkInterfaceDisplayName" query), handed in as a
// function so the finder needs nothing of the platform service itself.
class IpAddressFinderMac : public IpAddressFinder {
public:
    using DisplayNameQuery = std::function<std::optional<QString>(const QString& interface)>;
    explicit IpAddressFinderMac(DisplayNameQuery query) : m_query(std::move(query)) {}

protected:
    QString _getInterfaceDisplayName(const QString& interface) override;

private:
    DisplayNameQuery m_query;
};
