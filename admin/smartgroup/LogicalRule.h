#pragma once
// An inner node of a smart-group rule tree: its children, in evaluation and storage order,
// joined by a logical operator ("all" or "any"). Children may be logical rules themselves.

#include "admin/smartgroup/Rule.h"

#include <QList>

class LogicalRule : public Rule {
public:
    explicit LogicalRule(LogicalOperator::Type type);
    LogicalRule(Rule* parent, const QSharedPointer<RuleOperator>& op) : Rule(parent, op) {}

    // Always a new operator from the registry; an unregistered number leaves none.
    void setOperatorType(LogicalOperator::Type type);
    QSharedPointer<LogicalOperator> logicalOperator() const { return ruleOperator().dynamicCast<LogicalOperator>(); }

    const QList<QSharedPointer<Rule>>& children() const { return m_children; }
    // The index must name an existing child.
    QSharedPointer<Rule> child(int index) const { return m_children.at(index); }
    // -1 for null or a rule that is not a child.
    int rowOfChild(const Rule* rule) const;

    // Takes ownership.
    void addChild(Rule* rule);
    void addChild(const QSharedPointer<Rule>& rule);
    // Inserts the rules, in their order, before the child at index; -1 means before the last
    // child (at the end when there is none); other indexes outside the list are clamped.
    void addChildrenAtIndex(QList<QSharedPointer<Rule>> rules, qint64 index);
    void addChildAtIndex(const QSharedPointer<Rule>& rule, qint64 index);
    // The index must name an existing child; the old child's parent is cleared.
    void replaceRuleAtIndex(const QSharedPointer<Rule>& rule, int index);
    bool removeChild(int index);
    bool removeChild(const QSharedPointer<Rule>& rule);
    // The replaced children keep their parent pointers.
    void setChildren(const QList<QSharedPointer<Rule>>& children);

    QString description() const override;

private:
    QList<QSharedPointer<Rule>> m_children;
};
