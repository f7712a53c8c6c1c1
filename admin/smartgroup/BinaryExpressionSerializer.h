#pragma once
// The legacy binary rule stream (Qt data stream version 7, big-endian): a leading byte, then
// one rule record. Read only: writing was removed and only logs a deprecation.

#include "admin/smartgroup/ExpressionSerializer.h"

class QDataStream;
class ExpressionRule;
class LogicalRule;

class BinaryExpressionSerializer : public ExpressionSerializer {
public:
    Rule* deserialize(const QByteArray& bytes) override;
    QByteArray serialize(const Rule* rule) override;

private:
    Rule* deserializeRule(QDataStream& stream, int depth);
    LogicalRule* deserializeLogicalRule(QDataStream& stream, int depth);
    ExpressionRule* deserializeExpressionRule(QDataStream& stream);
};
