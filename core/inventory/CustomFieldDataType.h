#pragma once
// The data type of a custom field: one of the schema's field types, of which "string", "int",
// "datetime" and "bool" are valid for custom fields. Converts values to the type's target
// value (text, 32-bit integer, date-time, bool) and compares choices after conversion.

#include "model/ComponentField.h"

#include <QMetaType>
#include <QVariant>
#include <QVariantList>

class CustomFieldDataType {
public:
    CustomFieldDataType() = default;
    // No check: an invalid type converts nothing.
    CustomFieldDataType(ComponentField::Type type) : m_type(type) {}

    ComponentField::Type type() const { return m_type; }
    friend bool operator==(const CustomFieldDataType& a, const CustomFieldDataType& b) { return a.m_type == b.m_type; }
    friend bool operator!=(const CustomFieldDataType& a, const CustomFieldDataType& b) { return a.m_type != b.m_type; }

    bool isValid() const;
    // Every type but "bool" has choices.
    bool isEnumerable() const;
    // The value as the type's target value; an invalid value when the value's own type does
    // not convert to it at all (an invalid value, a list, a map) or the type is invalid.
    QVariant converted(const QVariant& value) const;
    // Whether two elements are the same after conversion; always false for "bool".
    bool hasDuplicates(const QVariantList& values) const;
    QVariant sampleValue() const;
    // The meta-type id of the target value; 0 for an invalid type.
    int targetMetaType() const;

private:
    ComponentField::Type m_type = ComponentField::String;
};

Q_DECLARE_METATYPE(CustomFieldDataType)
