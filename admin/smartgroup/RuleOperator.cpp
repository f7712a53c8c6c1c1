#include "admin/smartgroup/RuleOperator.h"

#include "admin/smartgroup/RuleOperatorRegistry.h"

QString ExpressionOperator::name() const
{
    return RuleOperatorRegistry<ExpressionOperator>::operatorName(m_type);
}

QString ExpressionOperator::displayName() const
{
    return RuleOperatorRegistry<ExpressionOperator>::operatorDisplayName(m_type);
}

QString LogicalOperator::name() const
{
    return RuleOperatorRegistry<LogicalOperator>::operatorName(m_type);
}

QString LogicalOperator::displayName() const
{
    return RuleOperatorRegistry<LogicalOperator>::operatorDisplayName(m_type);
}
