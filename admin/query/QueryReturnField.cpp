/*
 * Converts one return column to and from a map; component and column are always written, while an
 * empty display name is omitted and reads back as null.
 */
#include "admin/query/QueryReturnField.h"

#include "core/foundation/Constants.h"

using namespace InventoryJsonKeys;

QueryReturnField QueryReturnField::fromVariant(const QVariantMap& map)
{
    return QueryReturnField(map.value(kComponent).toString(), map.value(kColumn).toString(),
                            map.value(kDisplayName).toString());
}

QVariant QueryReturnField::toVariant() const
{
    QVariantMap map;
    map.insert(kComponent, component);
    map.insert(kColumn, column);
    if (!displayName.isEmpty())
        map.insert(kDisplayName, displayName);
    return map;
}
