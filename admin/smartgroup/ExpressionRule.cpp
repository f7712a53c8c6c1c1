#include "admin/smartgroup/ExpressionRule.h"

#include "admin/smartgroup/ExpressionFieldRegistry.h"
#include "admin/smartgroup/RuleOperatorRegistry.h"
#include "core/foundation/JsonHelpers.h"
#include "core/foundation/qstr.h"

#include <QMetaType>
#include <QStringList>

ExpressionRule::ExpressionRule(ExpressionField::Type fieldType, ExpressionOperator::Type operatorType)
    : m_field(ExpressionFieldRegistry::createField(fieldType))
{
    setOperatorType(operatorType);
}

void ExpressionRule::setFieldType(ExpressionField::Type type)
{
    if (m_field) {
        if (m_field->type() == type)
            return;
        if (m_field->shouldClearOnChange())
            m_value = QVariant();
    }
    m_field.reset(ExpressionFieldRegistry::createField(type));
    if (m_field) {
        const QList<ExpressionOperator::Type> operators = m_field->allowedOperators();
        if (!operators.isEmpty())
            setOperatorType(operators.first());
    }
}

void ExpressionRule::setOperatorType(ExpressionOperator::Type type)
{
    const QSharedPointer<ExpressionOperator> current = expressionOperator();
    if (current && current->type() == type)
        return;
    setRuleOperator(
        QSharedPointer<RuleOperator>(RuleOperatorRegistry<ExpressionOperator>::createOperator(type)));
}

QString ExpressionRule::description() const
{
    const QSharedPointer<ExpressionOperator> op = expressionOperator();
    const QString fieldName = m_field ? ExpressionFieldRegistry::displayName(m_field->type()) : QString();
    const QString operatorName =
        op ? RuleOperatorRegistry<ExpressionOperator>::operatorDisplayName(op->type()) : QString();
    const QString dataTypeName = m_field ? m_field->dataType().displayName() : QString();
    const QMetaType type = m_value.metaType();
    if (QMetaType::canConvert(type, QMetaType::fromType<QStringList>())) {
        const QStringList texts = m_value.toStringList();
        return qstr("%1 %2 %3 (value=%4 num items %5)", fieldName, operatorName, dataTypeName,
                    texts.join(QStringLiteral(", ")), texts.size());
    }
    if (QMetaType::canConvert(type, QMetaType::fromType<QString>())) {
        const QString text = m_value.toString();
        return qstr("%1 %2 %3 (value=%4, length of value=%5)", fieldName, operatorName, dataTypeName, text,
                    text.size());
    }
    if (m_field && m_field->type() == ExpressionField::Inventory)
        return qstr("%1 %2 %3 (query is %4)", fieldName, operatorName, dataTypeName, jsonSerialize(m_value));
    return QString();
}
