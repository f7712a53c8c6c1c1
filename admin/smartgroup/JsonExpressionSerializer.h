#pragma once
// The JSON document of a smart group: {"criteria": <logical rule>, "type": "smart_group",
// "version": 2}, written compact with sorted keys. A logical rule object holds "logic" and
// "expressions"; an element of "expressions" that has "logic" is a nested logical rule,
// anything else an expression rule ("source", "data_type", "operator", "qualifier").

#include "admin/smartgroup/ExpressionSerializer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVariant>
#include <QVariantMap>

class ExpressionField;
class ExpressionRule;
class LogicalRule;

class JsonExpressionSerializer : public ExpressionSerializer {
public:
    Rule* deserialize(const QByteArray& bytes) override;
    QByteArray serialize(const Rule* rule) override;
    // The document as a map; empty when the root is no logical rule or the tree is too deep.
    QVariantMap toJson(const Rule* rule);

private:
    QJsonObject serializeLogicalRule(const LogicalRule* rule, int depth, bool* ok);
    QJsonObject serializeExpressionRule(const ExpressionRule* rule);
    QJsonValue encodeValue(const ExpressionRule* rule);
    QJsonValue encodeOptionsValue(const ExpressionRule* rule);

    LogicalRule* deserializeLogicalRule(const QJsonObject& object, int depth);
    ExpressionRule* deserializeExpressionRule(const QJsonObject& object);
    QVariant decodeValue(const ExpressionField* field, const QVariant& value);
    QVariant decodeOptionsValue(const ExpressionField* field, const QVariant& value);
};
