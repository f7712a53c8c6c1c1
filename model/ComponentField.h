#pragma once
// One field of a component of the server's inventory schema: its column (the JSON key of the
// component's records), texts, type, choices, units and relation settings. A value: lookups in
// the component registry hand out copies.

#include "model/HeaderLabel.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <array>

class ComponentClass;

class ComponentField {
public:
    // The schema's type names are the texts of componentFieldTypeAsString.
    enum Type : qint32 {
        String = 0,
        Int = 1,
        Float = 2,
        Date = 3,
        DateTime = 4,
        Bool = 5,
        IP = 6,
        ByteSize = 7,
        Frequency = 8,
        Timespan = 9,
        JsonDict = 10,
        JsonList = 11,
        // Any other type text: the field refers to the component of that name.
        Relation = 12,
        // The type of an empty field.
        NoType = 13,
    };

    static const QString TypeString;
    static const QString TypeInt;
    static const QString TypeFloat;
    static const QString TypeDate;
    static const QString TypeDateTime;
    static const QString TypeBool;
    static const QString TypeIP;
    static const QString TypeByteSize;
    static const QString TypeFrequency;
    static const QString TypeTimespan;
    static const QString TypeJsonDict;
    static const QString TypeJsonList;

    QString componentName;
    QString column;
    QString displayName;
    QString description;
    Type type = NoType;
    QList<QPair<QVariant, QString>> choices;
    QString defaultUnit;
    QStringList units;
    QString relatedComponent;
    // 0 for a field that is not a relation; 1 a relation to one, 2 a relation to many.
    qint32 multiple = 0;
    // 0 for a field that is not a relation; 1 forward, 2 backward.
    qint32 direction = 0;
    bool defaultInQuery = false;
    bool nullable = false;
    QString searchViewName;
    QString searchKey;
    QString searchDisplayName;

    // Builds the field that `component` declares from its schema map; nothing is validated.
    static ComponentField fromVariant(const ComponentClass& component, const QVariantMap& map);

    // The index of the text among the twelve type names (exact match); Relation otherwise.
    static Type typeFromString(const QString& text);
    // The type's name, the empty text for Relation; throws std::out_of_range above Relation.
    static QString stringFromType(Type type);
    // The text of a choice or a default as a value of the type.
    static QVariant typeStringValue(Type type, const QString& text);
    // Replaces the value by its display form for the type.
    static void normalizeValue(QVariant& value, Type type);
    // The display form for this field's type, then its choice label where one matches (not for
    // dates); a null value is left as it is.
    void normalizeValue(QVariant& value) const;
    // With the operator "in" the value is a list: blank when empty or when any element is blank.
    // Texts (string and ip fields) are blank when empty, other values when null.
    bool isValueBlank(const QVariant& value, const QString& operatorName) const;
    // key "<prefix or component name>.<column>", label the display name.
    HeaderLabel headerLabel(const QString& prefix) const;
};

// The twelve type names and the empty text of Relation, indexed by type.
extern const std::array<QString, 13> componentFieldTypeAsString;
