#pragma once
// One condition of an inventory query on one column of the server's inventory schema. Its
// validity is judged against the component registry and the field-type operator table as they
// are loaded when asked, so a condition read before the tables arrive becomes valid once they do.
// A plain value; no lock.

#include "model/ComponentField.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

class Expression {
public:
    static const QString LOGIC_IS_NULL;     // "<NULL>"
    static const QString LOGIC_IS_NOT_NULL; // "<NOT_NULL>"
    static const QString LOGIC_IN_SUBNET;   // "in_subnet"

    QString component;
    QString column;
    QString op; // the operator key
    QVariant qualifier;
    QString unit;
    bool isNot = false;

    static Expression fromVariant(const QVariantMap& map);
    QVariantMap toVariant() const;

    bool isValid() const;
    // The schema field of the column (own fields, then the base components); an empty field of
    // type NoType when the component or the column is unknown.
    ComponentField componentField() const;
};
