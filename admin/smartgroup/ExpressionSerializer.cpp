#include "admin/smartgroup/ExpressionSerializer.h"

#include "admin/smartgroup/BinaryExpressionSerializer.h"
#include "admin/smartgroup/JsonExpressionSerializer.h"

ExpressionSerializer::Format ExpressionSerializer::autoDetectFormat(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return Unknown;
    return bytes.at(0) == '{' ? Json : Binary;
}

ExpressionSerializer* ExpressionSerializer::createSerializerForFormat(Format format)
{
    switch (format) {
    case Binary:
        return new BinaryExpressionSerializer();
    case Json:
        return new JsonExpressionSerializer();
    default:
        return nullptr;
    }
}
