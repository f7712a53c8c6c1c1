#pragma once
// What one page request of an inventory query asks for besides the query itself (range, sort,
// search, extra attributes, column filters), and its URL query-string form. Every name and
// value in the string is percent-encoded, so texts typed by an administrator (a search, a
// column, a filter value) cannot add or end a parameter. A plain value.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

extern const QString kOffset;        // "offset"
extern const QString kLimit;         // "limit"
extern const QString kSort;          // "sort"
extern const QString kSearchString;  // "search"
extern const QString kSearchColumn;  // "search_column"
extern const QString kTotalResults;  // "total_results"
extern const QString kFilterResults; // "filter_results"
extern const QString kValues;        // "values"
extern const QString kVersion;       // "version"
extern const QString kGenericData;   // "generic_data"

class PagedQueryString {
public:
    qint32 offset = 0;
    qint32 limit = -1; // -1: no limit
    QString sortColumn;
    bool ascending = false;
    QString searchString;
    QStringList searchColumns;
    QVariantMap additionalAttributes; // sent in ascending order of name
    QHash<QString, QStringList> columnSetFilters;

    // A null value (isVariantNull) removes the attribute.
    void setAdditionalAttribute(const QString& name, const QVariant& value);
    void removeAdditionalAttribute(const QString& name);
    // An empty list removes the column's filter.
    void setColumnSetFilter(const QString& column, const QStringList& values);
    void removeColumnSetFilter(const QString& column);
    void clearColumnSetFilters();

    // "?part&part..." or a null text when there is nothing to send.
    QString toHttpQueryString() const;

    // Range, sort and column filters; search and attributes do not take part.
    bool operator==(const PagedQueryString& other) const;
    bool operator!=(const PagedQueryString& other) const { return !(*this == other); }
};
