/*
 * Defines the key names that page requests and page replies share, and turns a page request into
 * URL text. The setters edit the attribute and filter maps and drop an entry rather than keep an
 * empty one. toHttpQueryString then leaves out whatever is at its default, so an untouched request
 * adds nothing to the URL.
 */
#include "admin/web/PagedQueryString.h"

#include "core/foundation/VariantTools.h"
#include "core/http/UrlParts.h"

const QString kOffset = QStringLiteral("offset");
const QString kLimit = QStringLiteral("limit");
const QString kSort = QStringLiteral("sort");
const QString kSearchString = QStringLiteral("search");
const QString kSearchColumn = QStringLiteral("search_column");
const QString kTotalResults = QStringLiteral("total_results");
const QString kFilterResults = QStringLiteral("filter_results");
const QString kValues = QStringLiteral("values");
const QString kVersion = QStringLiteral("version");
const QString kGenericData = QStringLiteral("generic_data");

void PagedQueryString::setAdditionalAttribute(const QString& name, const QVariant& value)
{
    if (isVariantNull(value))
        additionalAttributes.remove(name);
    else
        additionalAttributes.insert(name, value);
}

void PagedQueryString::removeAdditionalAttribute(const QString& name)
{
    additionalAttributes.remove(name);
}

void PagedQueryString::setColumnSetFilter(const QString& column, const QStringList& values)
{
    if (values.isEmpty())
        columnSetFilters.remove(column);
    else
        columnSetFilters.insert(column, values);
}

void PagedQueryString::removeColumnSetFilter(const QString& column)
{
    columnSetFilters.remove(column);
}

void PagedQueryString::clearColumnSetFilters()
{
    columnSetFilters.clear();
}

namespace {

// Joined by concatenation: a "%N" formatter would read markers inside encoded texts.
QString part(const QString& name, const QString& value)
{
    return HX::encodedUrlPart(name) + QLatin1Char('=') + HX::encodedUrlPart(value);
}

} // namespace

QString PagedQueryString::toHttpQueryString() const
{
    QStringList parts;
    if (offset > 0)
        parts.append(part(kOffset, QString::number(offset)));
    // Zero is a limit like any other and is sent; an offset of 0 is left out.
    if (limit != -1)
        parts.append(part(kLimit, QString::number(limit)));
    // The direction travels as a prefix: "os.name" descending is sent as "-os.name". Descending is
    // also the default of the flag.
    if (!sortColumn.isEmpty())
        parts.append(part(kSort, (ascending ? QString() : QStringLiteral("-")) + sortColumn));
    // Text and columns go out together or not at all. Two columns give one "search" part followed
    // by two "search_column" parts.
    if (!searchString.isEmpty() && !searchColumns.isEmpty()) {
        parts.append(part(kSearchString, searchString));
        for (const QString& column : searchColumns)
            parts.append(part(kSearchColumn, column));
    }
    for (auto it = additionalAttributes.cbegin(); it != additionalAttributes.cend(); ++it) {
        // A list repeats its name for each element: "ids" with 3 and 5 gives ids=3&ids=5, and an
        // empty list gives no part.
        if (it.value().typeId() == QMetaType::QVariantList) {
            for (const QVariant& element : it.value().toList())
                parts.append(part(it.key(), element.toString()));
        } else {
            parts.append(part(it.key(), it.value().toString()));
        }
    }
    // Column and value are encoded as one text, so the "=" between them belongs to the value of
    // field_filter. A column with two values gives two parts. The hash has no fixed order, so
    // equal filters can come out in a different sequence.
    for (auto it = columnSetFilters.cbegin(); it != columnSetFilters.cend(); ++it)
        for (const QString& value : it.value())
            parts.append(QStringLiteral("field_filter=") + HX::encodedUrlPart(it.key() + QLatin1Char('=') + value));
    if (parts.isEmpty())
        return QString();
    return QLatin1Char('?') + parts.join(QLatin1Char('&'));
}

bool PagedQueryString::operator==(const PagedQueryString& other) const
{
    return offset == other.offset && limit == other.limit && sortColumn == other.sortColumn
        && ascending == other.ascending && columnSetFilters == other.columnSetFilters;
}
