#pragma once
// A leaf of a smart-group rule tree: one field of the client, one comparison operator and the
// administrator's value. Nothing here checks that the operator or value suits the field; the
// editor and the stored-form readers do.

#include "admin/smartgroup/ExpressionField.h"
#include "admin/smartgroup/Rule.h"

#include <QVariant>

class ExpressionRule : public Rule {
public:
    ExpressionRule() = default;
    // The field from the registry (null when unregistered) and the operator by setOperatorType.
    ExpressionRule(ExpressionField::Type fieldType, ExpressionOperator::Type operatorType);
    ExpressionRule(Rule* parent, const QSharedPointer<RuleOperator>& op, const QSharedPointer<ExpressionField>& field,
                   QVariant value)
        : Rule(parent, op), m_field(field), m_value(std::move(value))
    {
    }

    const QSharedPointer<ExpressionField>& field() const { return m_field; }
    QSharedPointer<ExpressionOperator> expressionOperator() const
    {
        return ruleOperator().dynamicCast<ExpressionOperator>();
    }
    const QVariant& value() const { return m_value; }
    void setValue(QVariant value) { m_value = std::move(value); }

    // Moving to another field clears the value when the old field asks for it and takes the new
    // field's default operator; the same type changes nothing.
    void setFieldType(ExpressionField::Type type);
    // The same number keeps the same operator object.
    void setOperatorType(ExpressionOperator::Type type);

    QString description() const override;

private:
    QSharedPointer<ExpressionField> m_field;
    QVariant m_value;
};
