/*
 * Dispatches each operation on a tree node by its kind, to the condition or to the list it holds.
 * Only the member that matches the kind is meaningful; the other stays default-built.
 */
#include "admin/query/ExpressionOrExpressionList.h"

#include "core/foundation/Constants.h"

ExpressionOrExpressionList ExpressionOrExpressionList::fromVariant(const QVariantMap& map)
{
    if (map.contains(InventoryJsonKeys::kLogic))
        return ExpressionOrExpressionList(ExpressionList::fromVariant(map));
    if (map.isEmpty())
        return {};
    return ExpressionOrExpressionList(Expression::fromVariant(map));
}

QVariant ExpressionOrExpressionList::toVariant() const
{
    if (kind == Single)
        return expression.toVariant();
    // An Empty node also ends here and is written with a logic key. It therefore reads back as a
    // List without entries, for which isEmpty still returns true.
    return list.toVariant();
}

bool ExpressionOrExpressionList::isValid() const
{
    switch (kind) {
    case Single:
        return expression.isValid();
    case List:
        return list.isValid();
    default:
        return false;
    }
}

bool ExpressionOrExpressionList::isEmpty() const
{
    // Only the node's own entries count: a list holding one empty node is not empty.
    return kind == Empty || (kind == List && list.expressions.empty());
}

QList<Expression> ExpressionOrExpressionList::expressions() const
{
    QList<Expression> result;
    if (kind == Single) {
        result.append(expression);
    } else if (kind == List) {
        for (const ExpressionOrExpressionList& entry : list.expressions)
            result.append(entry.expressions());
    }
    return result;
}
