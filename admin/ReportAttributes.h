#pragma once
// Display attributes of a report: translated column texts, the sort column and the sort
// order, in one map. Plain value type, no lock; copies share the map until one changes.

#include <QMap>
#include <QString>
#include <QVariantMap>

class ReportAttributes {
public:
    ReportAttributes() = default;
    explicit ReportAttributes(const QVariantMap& map) : m_map(map) {}

    QVariantMap toVariant() const { return m_map; }

    // "translations": text to text; an empty map is stored as an empty map.
    QMap<QString, QString> translations() const;
    void setTranslations(const QMap<QString, QString>& translations);
    // "sort_column"; an empty text removes the key. The setter's spelling is the one callers use.
    QString sortColumn() const;
    void setSortColum(const QString& column);
    // "sort_order": "asc" or "desc"; ascending unless the stored text is not exactly "asc",
    // and ascending when absent.
    bool sortOrderAsc() const;
    void setSortOrderAsc(bool ascending);

private:
    QVariantMap m_map;
};
