#pragma once
// The nodes of a compiled smart-group evaluator (ExpressionBuilder). Each node recomputes its
// result on every value() call and keeps it in its own member, so one tree serves one thread at
// a time. A logical rule's children are folded into a right-nested chain of logical nodes,
// L(a, L(b, c)); the chain is walked in a loop, not by recursion, so a rule with many children
// neither deepens the stack when evaluated nor when destroyed.

#include "admin/smartgroup/ExpressionEvaluationData.h"
#include "admin/smartgroup/ExpressionField.h"
#include "admin/smartgroup/RuleOperator.h"

#include <QSharedPointer>
#include <QVariant>

#include <memory>

class ExpressionRule;

class ExpressionTreeValue {
public:
    virtual ~ExpressionTreeValue() = default;
    virtual void calculateValue(QVariant& result) const = 0;
    // Recomputes the node and returns its result.
    const QVariant& value() const
    {
        calculateValue(m_result);
        return m_result;
    }
    // The result of the last computation, without computing again.
    const QVariant& lastValue() const { return m_result; }

protected:
    mutable QVariant m_result;
};

class ExpressionTreeBinaryOperatorValue : public ExpressionTreeValue {
public:
    // Either child may be null; both are owned.
    ExpressionTreeBinaryOperatorValue(ExpressionTreeValue* left, ExpressionTreeValue* right)
        : m_left(left), m_right(right)
    {
    }
    // Destroys the right child first, then the left.
    ~ExpressionTreeBinaryOperatorValue() override;

    const ExpressionTreeValue* left() const { return m_left.get(); }
    const ExpressionTreeValue* right() const { return m_right.get(); }

protected:
    std::unique_ptr<ExpressionTreeValue> m_left;
    std::unique_ptr<ExpressionTreeValue> m_right;
};

class ExpressionTreeLogicalValue : public ExpressionTreeBinaryOperatorValue {
public:
    ExpressionTreeLogicalValue(ExpressionTreeValue* left, ExpressionTreeValue* right,
                               QSharedPointer<LogicalOperator> op);
    // Both present: the operator over both results (every leaf is computed, left first); one
    // present: a copy of its result; neither: the result stays as it was.
    void calculateValue(QVariant& result) const override;
    const LogicalOperator* logicalOperator() const { return m_operator.data(); }

private:
    void combineInto(QVariant& result) const;

    QSharedPointer<LogicalOperator> m_operator;
    const ExpressionTreeLogicalValue* m_rightLogical = nullptr; // m_right, when it is a logical node
    const ExpressionTreeLogicalValue* m_chainParent = nullptr;  // the node whose right child this is
};

class ExpressionTreeRuleOperatorValue : public ExpressionTreeBinaryOperatorValue {
public:
    ExpressionTreeRuleOperatorValue(ExpressionTreeValue* left, ExpressionTreeValue* right,
                                    QSharedPointer<ExpressionOperator> op)
        : ExpressionTreeBinaryOperatorValue(left, right), m_operator(std::move(op))
    {
    }
    // The operator over the client's value (left) and the rule's value (right); invalid when a
    // child is missing.
    void calculateValue(QVariant& result) const override;
    const ExpressionOperator* expressionOperator() const { return m_operator.data(); }

private:
    QSharedPointer<ExpressionOperator> m_operator;
};

// A callable that returns, when called, the object that one of the builder's data pointers
// designates at that moment; the tree is built once and sees the data of each matches() call.
template <typename T>
class DataGetter {
public:
    explicit DataGetter(const T* const* slot) : m_slot(slot) {}
    const T& operator()() const { return **m_slot; }

private:
    const T* const* m_slot;
};
using PerUserDataGetter = DataGetter<PerUserExpressionData>;
using EvaluationDataGetter = DataGetter<ExpressionEvaluationData>;

// The client's value of a field.
class ExpressionTreeVariantField : public ExpressionTreeValue {
public:
    ExpressionTreeVariantField(QSharedPointer<ExpressionField> field, PerUserDataGetter user)
        : m_field(std::move(field)), m_user(std::move(user))
    {
    }
    void calculateValue(QVariant& result) const override;
    const ExpressionField* field() const { return m_field.data(); }

private:
    QSharedPointer<ExpressionField> m_field;
    PerUserDataGetter m_user;
};

// The rule's value as its field prepares it for comparison.
class ExpressionTreeVariantFieldValue : public ExpressionTreeValue {
public:
    // The rule is not owned: the rule tree keeps it alive.
    ExpressionTreeVariantFieldValue(const ExpressionRule* rule, EvaluationDataGetter data, PerUserDataGetter user)
        : m_rule(rule), m_data(std::move(data)), m_user(std::move(user))
    {
    }
    void calculateValue(QVariant& result) const override;
    const ExpressionRule* rule() const { return m_rule; }

private:
    const ExpressionRule* m_rule;
    EvaluationDataGetter m_data;
    PerUserDataGetter m_user;
};

class ExpressionTreeVariantValue : public ExpressionTreeValue {
public:
    explicit ExpressionTreeVariantValue(const QVariant& constant) { m_result = constant; }
    void calculateValue(QVariant&) const override {}
};
