/*
 * Converts one page between the service's JSON map and the struct, both ways under the key names
 * defined in PagedQueryString.cpp, so the two directions stay in step; an absent number reads as
 * 0, an absent list or map as empty.
 */
#include "admin/web/PagedQueryResult.h"

#include "admin/web/PagedQueryString.h"

PagedQueryResult PagedQueryResult::fromVariant(const QVariantMap& map)
{
    PagedQueryResult page;
    page.totalResults = map.value(kTotalResults).toInt();
    page.filterResults = map.value(kFilterResults).toInt();
    page.offset = map.value(kOffset).toInt();
    page.values = map.value(kValues).toList();
    page.version = map.value(kVersion).toInt();
    page.genericData = map.value(kGenericData).toMap();
    return page;
}

QVariantMap PagedQueryResult::toVariant() const
{
    return {{kTotalResults, totalResults}, {kFilterResults, filterResults}, {kOffset, offset},
            {kValues, values},             {kVersion, version},             {kGenericData, genericData}};
}
