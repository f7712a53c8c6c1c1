#include "admin/smartgroup/Rule.h"

#include "admin/smartgroup/BinaryExpressionSerializer.h"
#include "admin/smartgroup/JsonExpressionSerializer.h"

Rule* Rule::constructFromByteArray(const QByteArray& bytes, bool fastEvaluation)
{
    if (bytes.isEmpty())
        return nullptr;
    Rule* rule = bytes.at(0) == '{' ? JsonExpressionSerializer().deserialize(bytes)
                                    : BinaryExpressionSerializer().deserialize(bytes);
    if (rule)
        rule->setFastEvaluation(fastEvaluation);
    return rule;
}

QByteArray Rule::storeToByteArray() const
{
    return JsonExpressionSerializer().serialize(this);
}

QVariantMap Rule::storeToJson() const
{
    return JsonExpressionSerializer().toJson(this);
}
