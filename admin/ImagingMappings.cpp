#include "admin/ImagingMappings.h"

#include "core/foundation/Constants.h"

ImagingMappings ImagingMappings::fromVariant(const QVariantMap& map)
{
    ImagingMappings mapping;
    mapping.m_map = map;
    return mapping;
}

bool ImagingMappings::isValid() const
{
    return !clientId().isNull() && !macAddresses().isEmpty();
}

int ImagingMappings::imageType() const
{
    return m_map.value(IMAGE_TYPE_KEY).toInt();
}

void ImagingMappings::setImageType(int type)
{
    m_map.insert(IMAGE_TYPE_KEY, type);
}

QStringList ImagingMappings::macAddresses() const
{
    return m_map.value(MAC_ADDRESS_KEY).toStringList();
}

void ImagingMappings::setMacAddresses(const QSet<QString>& addresses)
{
    m_map.insert(MAC_ADDRESS_KEY, QStringList(addresses.cbegin(), addresses.cend()));
}

QList<quint32> ImagingMappings::filesetIds() const
{
    QList<quint32> ids;
    for (const QVariant& entry : m_map.value(FILESET_IDS_KEY).toList())
        ids.append(entry.toUInt());
    return ids;
}

void ImagingMappings::setFilesetIds(const QVariantList& ids)
{
    m_map.insert(FILESET_IDS_KEY, ids);
}

QDateTime ImagingMappings::lastImageDate() const
{
    return m_map.value(LAST_IMAGE_DATE_KEY).toDateTime();
}

void ImagingMappings::setLastImageDate(const QDateTime& date)
{
    m_map.insert(LAST_IMAGE_DATE_KEY, date);
}

ucgid_t ImagingMappings::clientId() const
{
    return ucgid_t(m_map.value(CLIENT_ID_KEY).toULongLong());
}

void ImagingMappings::setClientId(ucgid_t id)
{
    QVariant value = id;
    m_map.insert(CLIENT_ID_KEY, value);
}

bool ImagingMappings::enabled() const
{
    return m_map.value(ENABLED_KEY).toBool();
}

void ImagingMappings::setEnabled(bool enabled)
{
    m_map.insert(ENABLED_KEY, enabled);
}
