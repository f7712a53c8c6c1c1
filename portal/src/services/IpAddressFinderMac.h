#pragma once
// Display names from the runner (its "getNetworkInterfaceDisplayName" query), handed in as a
// function so the finder needs nothing of the platform service itself.

#include "portal/src/services/IpAddressFinder.h"

#include <functional>
#include <optional>

class IpAddressFinderMac : public IpAddressFinder {
public:
    using DisplayNameQuery = std::function<std::optional<QString>(const QString& interface)>;
    explicit IpAddressFinderMac(DisplayNameQuery query) : m_query(std::move(query)) {}

protected:
    QString _getInterfaceDisplayName(const QString& interface) override;

private:
    DisplayNameQuery m_query;
};
