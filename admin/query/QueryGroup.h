#pragma once
// A named group of saved inventory queries.

#include <QString>
#include <QVariantMap>

class QueryGroup {
public:
    quint32 id = 0;
    QString name;

    static QueryGroup fromVariant(const QVariantMap& map);
    // Only the name, and only when it is not empty: the server assigns the id.
    QVariantMap toVariant() const;
};
