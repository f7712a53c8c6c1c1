#pragma once
// Which volume-purchase tokens each controlled party may use: the decimal text of the party's
// id to the list of its token ids. Plain value type, no lock; copies share the map until one
// changes.

#include <QSet>
#include <QVariant>
#include <QVariantMap>

class VPPTokenAccessControlMap {
public:
    VPPTokenAccessControlMap() = default;
    explicit VPPTokenAccessControlMap(const QVariantMap& map) : m_map(map) {}

    // The token ids listed for the party, each once; empty when the party has no entry.
    QSet<quint32> getTokenIDs(quint32 id) const;
    // Replaces the party's list (an empty set stores an empty list).
    void setTokenIDs(quint32 id, const QSet<quint32>& tokenIds);

    QVariantMap map() const { return m_map; }

private:
    QVariantMap m_map;
};

QVariant toVariant(const VPPTokenAccessControlMap& map);
