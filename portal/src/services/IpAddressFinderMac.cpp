#include "portal/src/services/IpAddressFinderMac.h"

QString IpAddressFinderMac::_getInterfaceDisplayName(const QString& interface)
{
    return (m_query ? m_query(interface) : std::nullopt).value_or(QString());
}
