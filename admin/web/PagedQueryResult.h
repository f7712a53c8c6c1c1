#pragma once
// One page of an inventory query's rows as the inventory service returns it.

#include <QMetaType>
#include <QVariantList>
#include <QVariantMap>

class PagedQueryResult {
public:
    qint32 totalResults = 0;
    qint32 filterResults = 0;
    qint32 offset = 0;
    qint32 version = -1;
    QVariantList values;
    QVariantMap genericData;

    // A reply without "version" gives version 0, not -1.
    static PagedQueryResult fromVariant(const QVariantMap& map);
    // All six keys.
    QVariantMap toVariant() const;
};

Q_DECLARE_METATYPE(PagedQueryResult)
