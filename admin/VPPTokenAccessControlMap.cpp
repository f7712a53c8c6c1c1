#include "admin/VPPTokenAccessControlMap.h"

QSet<quint32> VPPTokenAccessControlMap::getTokenIDs(quint32 id) const
{
    QSet<quint32> ids;
    const QVariantList stored = m_map.value(QString::number(id)).toList();
    for (const QVariant& entry : stored) {
        // Read through 64 bits: ids above 2^31 must not collapse to 0.
        ids.insert(quint32(entry.toLongLong()));
    }
    return ids;
}

void VPPTokenAccessControlMap::setTokenIDs(quint32 id, const QSet<quint32>& tokenIds)
{
    QVariantList stored;
    stored.reserve(tokenIds.size());
    for (quint32 tokenId : tokenIds)
        stored.append(QVariant::fromValue(tokenId));
    m_map.insert(QString::number(id), stored);
}

QVariant toVariant(const VPPTokenAccessControlMap& map)
{
    return map.map();
}
