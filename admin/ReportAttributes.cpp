#include "admin/ReportAttributes.h"

namespace {
const QString kTranslations = QStringLiteral("translations");
const QString kSortColumn = QStringLiteral("sort_column");
const QString kSortOrder = QStringLiteral("sort_order");
const QString kAscending = QStringLiteral("asc");
const QString kDescending = QStringLiteral("desc");
} // namespace

QMap<QString, QString> ReportAttributes::translations() const
{
    QMap<QString, QString> result;
    const QVariantMap stored = m_map.value(kTranslations).toMap();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        result.insert(it.key(), it.value().toString());
    return result;
}

void ReportAttributes::setTranslations(const QMap<QString, QString>& translations)
{
    QVariantMap stored;
    for (auto it = translations.cbegin(); it != translations.cend(); ++it)
        stored.insert(it.key(), it.value());
    m_map.insert(kTranslations, stored);
}

QString ReportAttributes::sortColumn() const
{
    return m_map.value(kSortColumn).toString();
}

void ReportAttributes::setSortColum(const QString& column)
{
    if (column.isEmpty())
        m_map.remove(kSortColumn);
    else
        m_map.insert(kSortColumn, column);
}

bool ReportAttributes::sortOrderAsc() const
{
    const auto it = m_map.constFind(kSortOrder);
    return it == m_map.cend() || it->toString() == kAscending;
}

void ReportAttributes::setSortOrderAsc(bool ascending)
{
    m_map.insert(kSortOrder, ascending ? kAscending : kDescending);
}
