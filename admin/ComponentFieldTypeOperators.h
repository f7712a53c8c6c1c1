#pragma once
// The comparison operators, operator keys and units that the inventory service publishes for
// each field type. The process keeps one table (g_AllOperators) filled from the server's
// field-type document. The table has no lock: fill and read it on one thread (the thread of
// the inventory client's replies); only its creation on first use is thread-safe.

#include "model/ComponentField.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class ComponentFieldTypeOperators {
public:
    struct Operator {
        QString key;
        // Translated in the context "HXIFieldOperator".
        QString name;
        // The type whose units apply to the qualifier; NoType when the document names none.
        ComponentField::Type type = ComponentField::NoType;

        // The units of the operator's own type without those the column type excludes.
        QStringList units(ComponentField::Type fieldType) const;
    };

    ComponentField::Type type = ComponentField::NoType;
    QList<Operator> operators;
    QString defaultOperatorKey;
    QString isOperatorKey;
    QString isNotOperatorKey;
    QStringList units;
    QStringList incompatibleUnitList;
    QString defaultUnit;

    static ComponentFieldTypeOperators fromVariant(const QString& typeName, const QVariantMap& map);

    // Clears the table, then reads every type of the document in ascending name order; of two
    // names that map to one type the first wins. The callback, when given, sees each entry read.
    using BuildCallback = std::function<void(ComponentField::Type, const ComponentFieldTypeOperators&)>;
    static void buildAllFromVariant(const QVariantMap& document, const BuildCallback& callback = {});

    // The lookups insert an empty entry for a type the table lacks.
    static bool isListBuilt();
    // Tests only, while no other thread reads the table: empties it.
    static void clearForTests();
    static ComponentFieldTypeOperators forType(ComponentField::Type type);
    static QList<Operator> listForType(ComponentField::Type type);
    static QString defaultForType(ComponentField::Type type);
    static QString isOperatorKeyForType(ComponentField::Type type);
    static QString isNotOperatorKeyForType(ComponentField::Type type);
    static Operator isOperatorForType(ComponentField::Type type);
    static Operator isNotOperatorForType(ComponentField::Type type);
    static QStringList incompatibleUnits(ComponentField::Type type);
};

QHash<ComponentField::Type, ComponentFieldTypeOperators>& g_AllOperators();
