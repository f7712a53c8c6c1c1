/*
 * Builds a rule tree into evaluation nodes once, then answers for one client after another. A
 * recursive descent picks the node for each rule by its concrete kind, and the finished tree goes
 * to a flat form, which matches() prefers when there is one. The nodes get the addresses of this
 * object's two data pointers, so a later call only sets those pointers and runs. buildEvaluator()
 * therefore has to come before matches().
 */
#include "admin/smartgroup/ExpressionBuilder.h"

#include "admin/smartgroup/ExpressionRule.h"
#include "admin/smartgroup/LogicalRule.h"

#include <vector>

bool ExpressionBuilder::buildEvaluator(const QSharedPointer<Rule>& rule)
{
    m_rule = rule;
    // The flat form's leaves point at nodes of m_root, so it is dropped before the next line
    // deletes the old tree.
    m_compiled.reset();
    m_root.reset(buildTreeValueForRule(rule));
    m_compiled = CompiledExpression::compile(m_root.get());
    return m_root != nullptr;
}

bool ExpressionBuilder::matches(const ExpressionEvaluationData* data, const PerUserExpressionData* user)
{
    m_data = data;
    m_user = user;
    if (!m_root)
        return false;
    if (m_compiled)
        return m_compiled->evaluate(user);
    return m_root->value().toBool();
}

PerUserDataGetter ExpressionBuilder::perUserGetter()
{
    // Hands out the address of the member, not its present value: nodes are built while m_user is
    // still null or holds an earlier client.
    return PerUserDataGetter(&m_user);
}

EvaluationDataGetter ExpressionBuilder::evaluationGetter()
{
    return EvaluationDataGetter(&m_data);
}

ExpressionTreeValue* ExpressionBuilder::buildTreeValueForRule(const QSharedPointer<Rule>& rule)
{
    if (!rule)
        return nullptr;
    if (const auto* logical = dynamic_cast<const LogicalRule*>(rule.data()))
        return buildTreeValueForLogicalRule(logical->logicalOperator(), logical->children());
    if (const auto* expression = dynamic_cast<const ExpressionRule*>(rule.data()))
        return buildTreeValueForExpressionRule(expression);
    return nullptr;
}

ExpressionTreeValue* ExpressionBuilder::buildTreeValueForExpressionRule(const ExpressionRule* rule)
{
    const QSharedPointer<ExpressionField> field = rule->field();
    auto* left = new ExpressionTreeVariantField(field, perUserGetter());
    auto* right = new ExpressionTreeVariantFieldValue(rule, evaluationGetter(), perUserGetter());
    // An operator supplied by the field takes precedence; the rule's own is used when the field is
    // null or gives none.
    QSharedPointer<ExpressionOperator> op = field ? field->delegateOperator() : QSharedPointer<ExpressionOperator>();
    if (!op)
        op = rule->expressionOperator();
    return new ExpressionTreeRuleOperatorValue(left, right, op);
}

ExpressionTreeValue* ExpressionBuilder::buildTreeValueForLogicalRule(const QSharedPointer<LogicalOperator>& op,
                                                                     QList<QSharedPointer<Rule>> children)
{
    if (children.isEmpty())
        return nullptr;
    // A logical node takes two operands, so a lone child x is paired with a constant that cannot
    // change the answer: "x and true" and "x or false" are both x.
    if (children.size() == 1) {
        // The neutral element: true for "all", false for "any".
        const bool neutral = op && op->type() == LogicalOperator::All;
        return new ExpressionTreeLogicalValue(buildTreeValueForRule(children.first()),
                                              new ExpressionTreeVariantValue(neutral), op);
    }
    // [a, b, c] gives L(a, L(b, c)); folded from the end in a loop so that a wide rule does not
    // nest one call per child.
    const qsizetype n = children.size();
    // For [a, b, c, d] this starts as L(c, d); the loop then runs i = 1 and 0, giving L(b, L(c,
    // d)) and L(a, L(b, L(c, d))). With two children i starts at -1 and the loop is skipped.
    ExpressionTreeValue* node = new ExpressionTreeLogicalValue(buildTreeValueForRule(children.at(n - 2)),
                                                               buildTreeValueForRule(children.at(n - 1)), op);
    for (qsizetype i = n - 3; i >= 0; --i)
        node = new ExpressionTreeLogicalValue(buildTreeValueForRule(children.at(i)), node, op);
    return node;
}

void ExpressionBuilder::collectMatchingRules(const QSharedPointer<Rule>& rule,
                                             const std::function<bool(const QSharedPointer<Rule>&)>& predicate,
                                             QList<QSharedPointer<Rule>>* out)
{
    // Works as a stack. Children are pushed last to first so that the first is popped first:
    // A(B(D, E), C) is visited as A, B, D, E, C. A null rule reaches the predicate but has no
    // children to push.
    std::vector<QSharedPointer<Rule>> pending{rule};
    while (!pending.empty()) {
        QSharedPointer<Rule> current = std::move(pending.back());
        pending.pop_back();
        if (predicate(current))
            out->append(current);
        if (const auto* logical = dynamic_cast<const LogicalRule*>(current.data())) {
            const QList<QSharedPointer<Rule>>& children = logical->children();
            for (auto it = children.crbegin(); it != children.crend(); ++it)
                pending.push_back(*it);
        }
    }
}

QList<QSharedPointer<Rule>> ExpressionBuilder::collectExpressionRulesOfRhsType(const QSharedPointer<Rule>& rule,
                                                                              ExpressionDataType::Type type)
{
    QList<QSharedPointer<Rule>> found;
    collectMatchingRules(
        rule,
        [type](const QSharedPointer<Rule>& candidate) {
            const auto* expression = dynamic_cast<const ExpressionRule*>(candidate.data());
            return expression && expression->field() && expression->field()->dataType().type() == type;
        },
        &found);
    return found;
}
