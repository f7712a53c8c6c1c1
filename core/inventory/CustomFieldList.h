#pragma once
// The ordered list of custom field definitions and its serialised form (a list of maps).
// Copies share the definitions.

#include "core/inventory/CustomField.h"

#include <QList>
#include <QSharedPointer>
#include <QStringList>
#include <QVariantList>

class CustomFieldList : public QList<QSharedPointer<CustomField>> {
public:
    using QList<QSharedPointer<CustomField>>::QList;

    // One definition per element, in order; one refused element (no map, or refused by
    // CustomField::fromVariant) makes the whole result empty and ok false.
    static CustomFieldList fromVariant(const QVariantList& list, bool* ok = nullptr);
    QVariantList toVariant() const;
    void purgeAll() const;
};

// The four legacy command-line fields: "department", "building", "location", "monitor_id".
const QStringList& defaultOldCF();
