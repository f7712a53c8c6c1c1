#pragma once
// The base of every server record: the record's JSON object as one implicitly shared map.
// Records are values; a copy shares the map until either side changes it. A record object is
// not locked: use one object from one thread at a time (copies may live on other threads).

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

class HXIBaseClass {
public:
    HXIBaseClass() = default;
    virtual ~HXIBaseClass();
    HXIBaseClass(const HXIBaseClass&) = default;
    HXIBaseClass(HXIBaseClass&&) noexcept = default;
    HXIBaseClass& operator=(const HXIBaseClass&) = default;
    HXIBaseClass& operator=(HXIBaseClass&&) noexcept = default;

    // A plain map insert; never touches "unique_hash". Not virtual: records with a unique hash
    // hide it with their own.
    void insert(const QString& key, const QVariant& value);
    // A copy of the stored value; an invalid QVariant (or the default) when the key is absent.
    QVariant value(const QString& key) const;
    QVariant value(const QString& key, const QVariant& defaultValue) const;
    // The number of entries removed (0 or 1).
    qsizetype remove(const QString& key);
    bool isEmpty() const;
    qsizetype size() const;
    // True also when the stored value is invalid or null.
    bool contains(const QString& key) const;

    // Adopts the map (shared, not copied); nothing is converted or checked.
    void initFromVariant(const QVariantMap& map);
    // Inserts every entry of the map in key order, replacing present values.
    void merge(const QVariantMap& map);
    // Erases every own entry that the map holds under the same key with an equal value.
    void prune(const QVariantMap& map);
    // Stores "2-" and the MD5 hex digest of "|" + text of each key's value, in list order,
    // under "unique_hash".
    void updateHash(const QStringList& keys);

    static const QString UniqueHashKey;

    // The record's JSON members by key. Public: nesting records, record lists and the REST
    // layer hand the map on as the JSON object.
    QMap<QString, QVariant> m_data;
};
