#pragma once
// Decides whether one managed client belongs to a smart group: compiles a rule tree once into
// evaluation nodes, then answers client after client. One builder serves one thread at a time;
// builders of one rule tree may run in different threads while nobody edits the tree. After an
// edit of the tree, buildEvaluator must run again before the next matches().

#include "admin/smartgroup/CompiledExpression.h"
#include "admin/smartgroup/ExpressionDataType.h"
#include "admin/smartgroup/ExpressionEvaluationData.h"
#include "admin/smartgroup/ExpressionTreeValues.h"
#include "admin/smartgroup/Rule.h"

#include <QList>
#include <QSharedPointer>

#include <functional>
#include <memory>

class ExpressionRule;

class ExpressionBuilder {
public:
    ExpressionBuilder() = default;
    ExpressionBuilder(const ExpressionBuilder&) = delete;
    ExpressionBuilder& operator=(const ExpressionBuilder&) = delete;

    // Keeps a share of the rule; false when the tree builds to nothing (then nothing matches).
    // Every logical rule must hold a logical operator and every expression rule a field and an
    // expression operator (trees read from stored bytes always do).
    bool buildEvaluator(const QSharedPointer<Rule>& rule);
    // The pointers are read by the nodes during this call only; not owned.
    bool matches(const ExpressionEvaluationData* data, const PerUserExpressionData* user);

    // New nodes owned by the caller, or null.
    ExpressionTreeValue* buildTreeValueForRule(const QSharedPointer<Rule>& rule);
    ExpressionTreeValue* buildTreeValueForExpressionRule(const ExpressionRule* rule);
    ExpressionTreeValue* buildTreeValueForLogicalRule(const QSharedPointer<LogicalOperator>& op,
                                                      QList<QSharedPointer<Rule>> children);

    // Pre-order; the predicate is called for every rule, a null one included.
    static void collectMatchingRules(const QSharedPointer<Rule>& rule,
                                     const std::function<bool(const QSharedPointer<Rule>&)>& predicate,
                                     QList<QSharedPointer<Rule>>* out);
    // The expression rules whose field currently has that data type, in pre-order.
    static QList<QSharedPointer<Rule>> collectExpressionRulesOfRhsType(const QSharedPointer<Rule>& rule,
                                                                       ExpressionDataType::Type type);

private:
    PerUserDataGetter perUserGetter();
    EvaluationDataGetter evaluationGetter();

    QSharedPointer<Rule> m_rule;
    const ExpressionEvaluationData* m_data = nullptr;
    const PerUserExpressionData* m_user = nullptr;
    std::unique_ptr<ExpressionTreeValue> m_root;
    // The flat form of m_root that matches() runs; null when the tree has a node it cannot take.
    std::unique_ptr<CompiledExpression> m_compiled;
};
