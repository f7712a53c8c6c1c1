#pragma once
// "any" and "all": join two child results, each taken with QVariant::toBool().

#include "admin/smartgroup/RuleOperator.h"

class OperatorOrOperator : public LogicalOperator {
public:
    OperatorOrOperator() : LogicalOperator(Any) {}
    bool matches(const QVariant& lhs, const QVariant& rhs) const override { return lhs.toBool() || rhs.toBool(); }
    QString description() const override { return QStringLiteral("OR"); }
};

class OperatorAndOperator : public LogicalOperator {
public:
    OperatorAndOperator() : LogicalOperator(All) {}
    bool matches(const QVariant& lhs, const QVariant& rhs) const override { return lhs.toBool() && rhs.toBool(); }
    QString description() const override { return QStringLiteral("AND"); }
};
