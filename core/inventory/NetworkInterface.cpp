/*
 * Gives the network scan one view of an interface, whether it comes from the system or from values
 * supplied by the caller. Each constructor fills exactly one of the two shared pointers and leaves
 * the other null, and the accessors pick the source by testing m_values first.
 */
#include "core/inventory/NetworkInterface.h"

NetworkInterface::NetworkInterface()
    : m_interface(std::make_shared<QNetworkInterface>())
{
}

NetworkInterface::NetworkInterface(const QNetworkInterface& interface)
    : m_interface(std::make_shared<QNetworkInterface>(interface))
{
}

// The braces fill Values in the order its members are declared, which differs from the parameter
// order. Moving a member there must be matched here: the two address and name texts have the same
// type and would swap without a compile error.
NetworkInterface::NetworkInterface(const QString& name, const QString& humanReadableName,
                                   const QString& hardwareAddress, int index, QNetworkInterface::InterfaceFlags flags,
                                   const QList<QNetworkAddressEntry>& addressEntries,
                                   QNetworkInterface::InterfaceType type)
    : m_values(std::make_shared<Values>(Values{addressEntries, flags, hardwareAddress, humanReadableName, index, name, type}))
{
}

QString NetworkInterface::name() const
{
    return m_values ? m_values->name : m_interface->name();
}

QString NetworkInterface::humanReadableName() const
{
    return m_values ? m_values->humanReadableName : m_interface->humanReadableName();
}

QString NetworkInterface::hardwareAddress() const
{
    return m_values ? m_values->hardwareAddress : m_interface->hardwareAddress();
}

QList<QNetworkAddressEntry> NetworkInterface::addressEntries() const
{
    return m_values ? m_values->addressEntries : m_interface->addressEntries();
}

QNetworkInterface::InterfaceFlags NetworkInterface::flags() const
{
    return m_values ? m_values->flags : m_interface->flags();
}

int NetworkInterface::index() const
{
    return m_values ? m_values->index : m_interface->index();
}

QNetworkInterface::InterfaceType NetworkInterface::type() const
{
    return m_values ? m_values->type : m_interface->type();
}

bool NetworkInterface::isValid() const
{
    // m_interface is null when values were given, so it may only be followed on the other branch.
    return m_values ? true : m_interface->isValid();
}

bool NetworkInterface::isLoopBack() const
{
    // Read through the accessors, so the rule is the same for both sources. A default-constructed
    // object has no hardware address and therefore counts as a loopback.
    const QString address = hardwareAddress();
    return flags().testFlag(QNetworkInterface::IsLoopBack) || address.isEmpty()
           || address.toUpper() == QLatin1String("02:00:4C:4F:4F:50");
}
