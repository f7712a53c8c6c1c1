#pragma once
// The operators of smart-group rules. An expression operator judges a client's value (first
// argument) against a rule's value (second); a logical operator joins two child results.
// Operators hold nothing but their registered number, so one object may serve several
// evaluations at once.

#include <QString>
#include <QVariant>

class RuleOperator {
public:
    virtual ~RuleOperator() = default;
    virtual bool matches(const QVariant& lhs, const QVariant& rhs) const = 0;
};

class ExpressionOperator : public RuleOperator {
public:
    enum Type : qint32 {
        In = 0,
        Is = 1,
        Contains = 2,
        Begins = 3,
        Ends = 4,
        Less = 5,
        Greater = 6,
        LessOrEqual = 7,
        GreaterOrEqual = 8,
        NotIn = 10,
    };

    Type type() const { return m_type; }
    // Set by the registry when it creates the operator.
    void setType(Type type) { m_type = type; }
    // The registry's texts for the own number.
    QString name() const;
    QString displayName() const;

private:
    Type m_type = In;
};

class LogicalOperator : public RuleOperator {
public:
    enum Type : qint32 {
        Any = 0,
        All = 1,
    };

    explicit LogicalOperator(Type type = Any) : m_type(type) {}

    Type type() const { return m_type; }
    void setType(Type type) { m_type = type; }
    QString name() const;
    QString displayName() const;
    // "OR" or "AND", untranslated.
    virtual QString description() const = 0;

private:
    Type m_type;
};
