#include "admin/smartgroup/LogicalRule.h"

#include "admin/smartgroup/RuleOperatorRegistry.h"
#include "core/foundation/qstr.h"

#include <algorithm>

LogicalRule::LogicalRule(LogicalOperator::Type type)
{
    setOperatorType(type);
}

void LogicalRule::setOperatorType(LogicalOperator::Type type)
{
    setRuleOperator(QSharedPointer<RuleOperator>(RuleOperatorRegistry<LogicalOperator>::createOperator(type)));
}

int LogicalRule::rowOfChild(const Rule* rule) const
{
    if (!rule)
        return -1;
    for (int i = 0; i < m_children.size(); ++i) {
        if (m_children.at(i).data() == rule)
            return i;
    }
    return -1;
}

void LogicalRule::addChild(Rule* rule)
{
    addChild(QSharedPointer<Rule>(rule));
}

void LogicalRule::addChild(const QSharedPointer<Rule>& rule)
{
    if (rule)
        rule->setParent(this);
    m_children.append(rule);
}

void LogicalRule::addChildrenAtIndex(QList<QSharedPointer<Rule>> rules, qint64 index)
{
    if (index == -1)
        index = m_children.size() - 1;
    index = std::clamp<qint64>(index, 0, m_children.size());
    while (!rules.isEmpty()) {
        QSharedPointer<Rule> rule = rules.takeLast();
        if (rule)
            rule->setParent(this);
        m_children.insert(index, rule);
    }
}

void LogicalRule::addChildAtIndex(const QSharedPointer<Rule>& rule, qint64 index)
{
    addChildrenAtIndex(QList<QSharedPointer<Rule>>{rule}, index);
}

void LogicalRule::replaceRuleAtIndex(const QSharedPointer<Rule>& rule, int index)
{
    if (m_children.at(index))
        m_children.at(index)->setParent(nullptr);
    if (rule)
        rule->setParent(this);
    m_children[index] = rule;
}

bool LogicalRule::removeChild(int index)
{
    if (index < 0 || index >= m_children.size())
        return false;
    if (m_children.at(index))
        m_children.at(index)->setParent(nullptr);
    m_children.removeAt(index);
    return true;
}

bool LogicalRule::removeChild(const QSharedPointer<Rule>& rule)
{
    return removeChild(rowOfChild(rule.data()));
}

void LogicalRule::setChildren(const QList<QSharedPointer<Rule>>& children)
{
    m_children = children;
    for (const QSharedPointer<Rule>& child : m_children) {
        if (child)
            child->setParent(this);
    }
}

QString LogicalRule::description() const
{
    const QSharedPointer<LogicalOperator> op = logicalOperator();
    QString text = qstr("Logical (%1), with %2 children", op ? op->description() : QString(), m_children.size());
    for (const QSharedPointer<Rule>& child : m_children) {
        text += QStringLiteral("\r\n");
        if (child)
            text += child->description();
    }
    return text;
}
