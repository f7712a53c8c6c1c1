#pragma once
// An inventory query in its JSON map form with a 64-bit hash of its compact JSON text, so that
// queries can key hash tables without being serialised again on every lookup.
// Changing the map through the inherited operations leaves the hash alone: call updateHash().

#include <QDebug>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <functional>

class HashTaggedJsonQuery : public QMap<QString, QVariant> {
public:
    HashTaggedJsonQuery();
    HashTaggedJsonQuery(const QMap<QString, QVariant>& map);

    // The "hash" entry when it converts to an unsigned 64-bit number, else updateHash().
    void updateHashFromMap(const QMap<QString, QVariant>& map);
    void updateHash();

    quint64 hash() const { return m_hash; }

    // The maps decide equality; the hashes do not take part.
    friend bool operator==(const HashTaggedJsonQuery& a, const HashTaggedJsonQuery& b)
    {
        return static_cast<const QMap<QString, QVariant>&>(a) == static_cast<const QMap<QString, QVariant>&>(b);
    }
    friend bool operator!=(const HashTaggedJsonQuery& a, const HashTaggedJsonQuery& b) { return !(a == b); }

private:
    quint64 m_hash = 0;
};

QDebug operator<<(QDebug debug, const HashTaggedJsonQuery& query);

inline size_t qHash(const HashTaggedJsonQuery& query, size_t = 0) noexcept
{
    return static_cast<size_t>(query.hash());
}

template <>
struct std::hash<HashTaggedJsonQuery> {
    size_t operator()(const HashTaggedJsonQuery& query) const noexcept { return static_cast<size_t>(query.hash()); }
};

Q_DECLARE_METATYPE(HashTaggedJsonQuery)
