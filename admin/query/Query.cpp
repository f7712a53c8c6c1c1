/*
 * Translates an inventory query between its map form and its members, and prepares its return
 * fields for use. Reading keeps an absent key apart from a stored value where the member is
 * optional or has its own default. Writing leaves out what is unset, and toVariantQA adds the
 * identity on top of that. Validity and the extended field list consult the schema at the time of
 * the call, so their results can change once it is loaded.
 */
#include "admin/query/Query.h"

#include "core/foundation/Constants.h"
#include "model/ComponentClass.h"

using namespace InventoryJsonKeys;

Query Query::fromVariant(const QVariantMap& map)
{
    Query q;
    q.name = map.value(kName).toString();
    // Without the contains test a missing group would be stored as 0, and toVariant would then
    // send a group the source never had.
    if (map.contains(kGroup))
        q.group = map.value(kGroup).toUInt();
    if (map.contains(kFavorite))
        q.favorite = map.value(kFavorite).toBool();
    q.dashboardGroupByField = map.value(kDashboardGroupByField).toString();
    q.dashboardCountField = map.value(kDashboardCountField).toString();
    if (map.contains(kCriteria))
        q.criteria = ExpressionOrExpressionList::fromVariant(map.value(kCriteria).toMap());
    q.fields = QueryReturnFieldList::fromVariant(map.value(kFields).toList());
    q.mainComponent = map.value(kMainComponent).toString();
    q.options = map.value(kOptions).toMap();
    // The default kNoId must survive a missing key: a plain toUInt would give 0, and isSaved would
    // report the query as saved.
    if (map.contains(kId))
        q.id = map.value(kId).toUInt();
    if (map.contains(kVersion))
        q.version = map.value(kVersion).toInt();
    return q;
}

QVariantMap Query::toVariant() const
{
    QVariantMap map;
    if (!name.isEmpty())
        map.insert(kName, name);
    if (group)
        map.insert(kGroup, *group);
    if (favorite)
        map.insert(kFavorite, *favorite);
    if (!dashboardGroupByField.isEmpty())
        map.insert(kDashboardGroupByField, dashboardGroupByField);
    if (!dashboardCountField.isEmpty())
        map.insert(kDashboardCountField, dashboardCountField);
    // An empty tree is not valid either, so a query without conditions carries no criteria key at
    // all.
    if (criteria.isValid())
        map.insert(kCriteria, criteria.toVariant());
    if (!fields.empty())
        map.insert(kFields, fields.toVariant());
    if (!mainComponent.isEmpty())
        map.insert(kMainComponent, mainComponent);
    if (!options.isEmpty())
        map.insert(kOptions, options);
    return map;
}

QVariantMap Query::toVariantQA() const
{
    QVariantMap map = toVariant();
    // Both are written unconditionally: a query that was never saved gives 4294967295 and -1.
    map.insert(kId, id);
    map.insert(kVersion, version);
    return map;
}

bool Query::isValid() const
{
    return (criteria.isEmpty() || criteria.isValid()) && !fields.empty();
}

void Query::setIncludeArchivedClientOption(bool include)
{
    // False removes the key instead of storing false, so options can become empty again and drop
    // out of toVariant.
    if (include)
        options.insert(kIncludeArchivedClients, true);
    else
        options.remove(kIncludeArchivedClients);
}

QueryReturnFieldList Query::returnFieldsExtended() const
{
    QueryReturnFieldList result;
    for (const QueryReturnField& field : fields) {
        const ComponentClass component = ComponentClass::componentForName(field.component);
        if (field.column == ComponentClass::AllKeyWord) {
            // One "*" entry becomes as many entries as the component has non-relation columns,
            // placed where the "*" stood.
            for (const ComponentField& schemaField : component.fields())
                if (schemaField.type != ComponentField::Relation)
                    result.push_back(QueryReturnField(schemaField));
        } else if (field.displayName.isNull() || field.component.isNull()) {
            // The gaps are filled in a copy, so the query's own fields remain as they were
            // entered.
            QueryReturnField filled = field;
            filled.component = component.name;
            filled.displayName = component.field(field.column).displayName;
            result.push_back(filled);
        } else {
            result.push_back(field);
        }
    }
    return result;
}
