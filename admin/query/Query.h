#pragma once
// An inventory query: what the inventory service returns (the return fields), the conditions a
// row must meet (the criteria tree), and how it is presented. toVariant is the query document
// the service executes in memory; toVariantQA adds the saved query's id and version.
// A plain value; validity reads the process-wide schema and operator table when asked.

#include "admin/query/ExpressionOrExpressionList.h"
#include "admin/query/QueryReturnField.h"

#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <optional>

class Query {
public:
    static constexpr quint32 kNoId = 0xFFFFFFFFu;

    ExpressionOrExpressionList criteria;
    QString name;
    qint32 version = -1;
    quint32 id = kNoId;
    std::optional<quint32> group;
    std::optional<bool> favorite;
    QString dashboardGroupByField;
    QString dashboardCountField;
    QString mainComponent;
    QVariantMap options;
    QueryReturnFieldList fields;

    static Query fromVariant(const QVariantMap& map);
    QVariantMap toVariant() const;
    QVariantMap toVariantQA() const;

    // The criteria empty or valid, and at least one return field.
    bool isValid() const;
    bool isSaved() const { return id != kNoId; }
    bool hasKnownVersion() const { return version != -1; }

    void setIncludeArchivedClientOption(bool include);
    // "*" expanded to the component's non-relation columns; missing component or display
    // names filled in from the schema.
    QueryReturnFieldList returnFieldsExtended() const;
};

Q_DECLARE_METATYPE(Query)
