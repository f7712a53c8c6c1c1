/*
 * Reads and writes custom field definitions as a list of maps. Each definition handles its own
 * map, while the list adds the keys that describe a change to an existing field. Elements are
 * shared pointers that are dereferenced without a test, so a null one must not be appended.
 */
#include "core/inventory/CustomFieldList.h"

CustomFieldList CustomFieldList::fromVariant(const QVariantList& list, bool* ok)
{
    // Set before the loop, so an empty input gives an empty list with ok true; ok alone tells that
    // from a refusal.
    if (ok)
        *ok = true;
    CustomFieldList fields;
    for (const QVariant& element : list) {
        QSharedPointer<CustomField> field;
        if (element.canConvert<QVariantMap>())
            field = CustomField::fromVariant(element.toMap());
        if (field.isNull()) {
            if (ok)
                *ok = false;
            return {};
        }
        fields.append(field);
    }
    return fields;
}

QVariantList CustomFieldList::toVariant() const
{
    QVariantList list;
    for (const QSharedPointer<CustomField>& field : *this) {
        QVariantMap map = field->toVariant();
        if (field->removeExistingAssociations)
            map.insert(QStringLiteral("remove_existing_associations"), true);
        // Written for a renamed field only: with the original name "dept" and the current name
        // "department" the map carries "dept", with equal names it has no such key.
        if (!field->omitOriginalFieldName && field->originalFieldName != field->fieldName())
            map.insert(QStringLiteral("original_field_name"), field->originalFieldName);
        list.append(map);
    }
    return list;
}

void CustomFieldList::purgeAll() const
{
    // Const covers the list, not the definitions it points to, so purge reaches each copy that
    // shares them.
    for (const QSharedPointer<CustomField>& field : *this)
        field->purge();
}

const QStringList& defaultOldCF()
{
    static const QStringList keys{QStringLiteral("department"), QStringLiteral("building"),
                                  QStringLiteral("location"), QStringLiteral("monitor_id")};
    return keys;
}
