/*
 * Reads a group's id, 0 when absent, and its name, but writes only the name, so an unnamed group
 * becomes an empty map.
 */
#include "admin/query/QueryGroup.h"

#include "core/foundation/Constants.h"

QueryGroup QueryGroup::fromVariant(const QVariantMap& map)
{
    QueryGroup group;
    group.id = map.value(InventoryJsonKeys::kId).toUInt();
    group.name = map.value(InventoryJsonKeys::kName).toString();
    return group;
}

QVariantMap QueryGroup::toVariant() const
{
    QVariantMap map;
    if (!name.isEmpty())
        map.insert(InventoryJsonKeys::kName, name);
    return map;
}
