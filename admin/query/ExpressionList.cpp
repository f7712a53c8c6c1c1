/*
 * Keeps a logic word and its entries together and converts both to and from a map. Entries may be
 * lists themselves, so reading, writing and validation recurse through ExpressionOrExpressionList
 * until they reach single conditions.
 */
#include "admin/query/ExpressionList.h"

#include "admin/query/ExpressionOrExpressionList.h"
#include "core/foundation/Constants.h"

using namespace InventoryJsonKeys;

// The special members are defaulted here, not in the header, because copying or destroying the
// entries needs the complete entry type, which only this include brings in.
ExpressionList::ExpressionList() = default;
ExpressionList::ExpressionList(const ExpressionList&) = default;
ExpressionList::ExpressionList(ExpressionList&&) noexcept = default;
ExpressionList& ExpressionList::operator=(const ExpressionList&) = default;
ExpressionList& ExpressionList::operator=(ExpressionList&&) noexcept = default;
ExpressionList::~ExpressionList() = default;

ExpressionList ExpressionList::fromVariant(const QVariantMap& map)
{
    ExpressionList list;
    list.logic = map.value(kLogic).toString();
    list.expressions = JsonObjectList<ExpressionOrExpressionList>::fromVariant(map.value(kExpressions).toList());
    return list;
}

QVariantMap ExpressionList::toVariant() const
{
    QVariantMap map;
    map.insert(kLogic, logic);
    map.insert(kExpressions, expressions.toVariant());
    return map;
}

ExpressionList ExpressionList::createListFromExpression(const Expression& expression, const QString& logic)
{
    ExpressionList list;
    list.logic = logic;
    list.expressions.push_back(ExpressionOrExpressionList(expression));
    return list;
}

void ExpressionList::appendExpression(const ExpressionOrExpressionList& node)
{
    expressions.push_back(node);
}

int ExpressionList::size() const
{
    return int(expressions.size());
}

bool ExpressionList::isValid() const
{
    if (logic.isEmpty() || expressions.empty())
        return false;
    // A nested list comes back into this method through its entry, so one bad condition at any
    // depth makes the whole tree invalid.
    for (const ExpressionOrExpressionList& entry : expressions)
        if (!entry.isValid())
            return false;
    return true;
}
