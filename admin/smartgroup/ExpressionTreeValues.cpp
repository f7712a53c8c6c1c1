#include "admin/smartgroup/ExpressionTreeValues.h"

#include "admin/smartgroup/ExpressionRule.h"

namespace {

// Results are mostly booleans: overwrite one in place instead of building a new variant.
void setBool(QVariant& result, bool value)
{
    if (result.typeId() == QMetaType::Bool)
        *static_cast<bool*>(result.data()) = value;
    else
        result = value;
}

} // namespace

ExpressionTreeBinaryOperatorValue::~ExpressionTreeBinaryOperatorValue()
{
    // Unlink the right-nested chain node by node, so that a long chain is not destroyed by one
    // nested destructor call per node.
    std::unique_ptr<ExpressionTreeValue> next = std::move(m_right);
    while (next) {
        auto* binary = dynamic_cast<ExpressionTreeBinaryOperatorValue*>(next.get());
        if (!binary)
            break;
        std::unique_ptr<ExpressionTreeValue> after = std::move(binary->m_right);
        next = std::move(after);
    }
    next.reset();
    m_left.reset();
}

ExpressionTreeLogicalValue::ExpressionTreeLogicalValue(ExpressionTreeValue* left, ExpressionTreeValue* right,
                                                       QSharedPointer<LogicalOperator> op)
    : ExpressionTreeBinaryOperatorValue(left, right), m_operator(std::move(op))
{
    auto* logical = dynamic_cast<ExpressionTreeLogicalValue*>(m_right.get());
    if (logical) {
        logical->m_chainParent = this;
        m_rightLogical = logical;
    }
}

void ExpressionTreeLogicalValue::combineInto(QVariant& result) const
{
    const ExpressionTreeValue* left = m_left.get();
    const ExpressionTreeValue* right = m_right.get();
    if (left && right)
        setBool(result, m_operator && m_operator->matches(left->lastValue(), right->lastValue()));
    else if (left)
        result = left->lastValue();
    else if (right)
        result = right->lastValue();
}

void ExpressionTreeLogicalValue::calculateValue(QVariant& result) const
{
    // Down the chain: every left side in order, then the last right side.
    const ExpressionTreeLogicalValue* node = this;
    for (;;) {
        if (node->m_left)
            node->m_left->value();
        if (!node->m_rightLogical) {
            if (node->m_right)
                node->m_right->value();
            break;
        }
        node = node->m_rightLogical;
    }
    // Back up: each node combines its left side with the result below it.
    for (;;) {
        if (node == this) {
            combineInto(result);
            return;
        }
        node->combineInto(node->m_result);
        node = node->m_chainParent;
    }
}

void ExpressionTreeRuleOperatorValue::calculateValue(QVariant& result) const
{
    if (!m_left || !m_right) {
        result = QVariant();
        return;
    }
    const QVariant& client = m_left->value();
    const QVariant& rule = m_right->value();
    setBool(result, m_operator && m_operator->matches(client, rule));
}

void ExpressionTreeVariantField::calculateValue(QVariant& result) const
{
    result = m_field ? m_field->userValue(m_user()) : QVariant();
}

void ExpressionTreeVariantFieldValue::calculateValue(QVariant& result) const
{
    const ExpressionEvaluationData& data = m_data();
    const PerUserExpressionData& user = m_user();
    const QSharedPointer<ExpressionField>& field = m_rule->field();
    result = field ? field->transformValueForEvaluation(m_rule->value(), data, user) : QVariant();
}
