#pragma once
// One column an inventory query returns: component, column ("*" for all of the component's
// columns) and display name.

#include "model/ComponentField.h"
#include "model/JsonObjectList.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class QueryReturnField {
public:
    QString component;
    QString column;
    QString displayName;

    QueryReturnField() = default;
    QueryReturnField(const QString& component, const QString& column, const QString& displayName = QString())
        : component(component), column(column), displayName(displayName)
    {
    }
    explicit QueryReturnField(const ComponentField& field, const QString& displayName = QString())
        : component(field.componentName), column(field.column), displayName(displayName)
    {
    }

    static QueryReturnField fromVariant(const QVariantMap& map);
    QVariant toVariant() const;

    // Component and column only: the display name does not take part.
    bool operator==(const QueryReturnField& other) const
    {
        return component == other.component && column == other.column;
    }
};

using QueryReturnFieldList = JsonObjectList<QueryReturnField>;
Q_DECLARE_METATYPE(QueryReturnFieldList)
