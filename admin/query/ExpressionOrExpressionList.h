#pragma once
// One node of an inventory query's criteria tree: nothing, a single condition or a list.

#include "admin/query/Expression.h"
#include "admin/query/ExpressionList.h"

#include <QList>
#include <QVariant>
#include <QVariantMap>

class ExpressionOrExpressionList {
public:
    enum Kind { Empty = 0, Single = 1, List = 2 };

    int kind = Empty;
    Expression expression;
    ExpressionList list;

    ExpressionOrExpressionList() = default;
    explicit ExpressionOrExpressionList(const Expression& e) : kind(Single), expression(e) {}
    explicit ExpressionOrExpressionList(const ExpressionList& l) : kind(List), list(l) {}

    // A map with "logic" is a list; any other map that holds something is one condition, kept
    // even when the schema or the operator table that would make it valid is not loaded yet.
    // Only an empty map gives an empty node.
    static ExpressionOrExpressionList fromVariant(const QVariantMap& map);
    // A condition as its object; every other node as a list object.
    QVariant toVariant() const;

    bool isValid() const;
    bool isEmpty() const;
    // Every single condition of the subtree, depth first in entry order.
    QList<Expression> expressions() const;
};
