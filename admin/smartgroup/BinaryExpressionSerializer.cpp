/*
 * Rebuilds a rule tree from the legacy binary stream by recursive descent. deserialize steps over
 * the leading byte, deserializeRule picks the record type by its class name, and logical rules
 * call back into it for their children. All readers share one stream, so its position and status
 * carry through the recursion, and a failed status ends the enclosing rules too. A null result
 * means no rule could be built; otherwise the caller receives a released raw pointer.
 */
#include "admin/smartgroup/BinaryExpressionSerializer.h"

#include "admin/smartgroup/ExpressionFieldRegistry.h"
#include "admin/smartgroup/ExpressionRule.h"
#include "admin/smartgroup/LegacyVariantReader.h"
#include "admin/smartgroup/LogicalRule.h"
#include "admin/smartgroup/RuleOperatorRegistry.h"
#include "core/foundation/Logger.h"

#include <QDataStream>

#include <algorithm>
#include <memory>

namespace {

constexpr int kLegacyStreamVersion = 7;

// The end of the bytes, or a read that failed: either way nothing more can be read.
bool exhausted(const QDataStream& stream)
{
    return stream.atEnd() || stream.status() != QDataStream::Ok;
}

// Compares plain numbers, so a value from the stream is checked against the table before it is
// cast to the enum.
bool isListedDataType(quint16 number)
{
    const auto& table = ExpressionDataType::_typeInfoList();
    return std::any_of(table.cbegin(), table.cend(),
                       [number](const ExpressionDataType::TypeInfo& info) { return quint32(info.type) == number; });
}

} // namespace

Rule* BinaryExpressionSerializer::deserialize(const QByteArray& bytes)
{
    QDataStream stream(bytes);
    // This must come before the first read, because the version governs how strings and other Qt
    // values are decoded.
    stream.setVersion(kLegacyStreamVersion);
    qint8 leading = 0;
    // The byte's value is not examined; reading it only moves the stream to the class name.
    stream >> leading;
    return deserializeRule(stream, 1);
}

QByteArray BinaryExpressionSerializer::serialize(const Rule*)
{
    LOG_FATAL("[%1] The smart group legacy binary format is deprecated. Saving smart groups in that format has been "
              "removed. Please save smart groups in JSON format.",
              "serialize");
    return {};
}

// depth is the level of the record about to be read, 1 for the outermost. A class name that cannot
// be read comes out empty, matches neither type and gives null.
Rule* BinaryExpressionSerializer::deserializeRule(QDataStream& stream, int depth)
{
    QString className;
    stream >> className;
    if (className == QLatin1String("LogicalRule"))
        return deserializeLogicalRule(stream, depth);
    if (className == QLatin1String("ExpressionRule"))
        return deserializeExpressionRule(stream);
    return nullptr;
}

LogicalRule* BinaryExpressionSerializer::deserializeLogicalRule(QDataStream& stream, int depth)
{
    // The class name has already been read, so having no bytes left here means that the rule's
    // body is missing.
    if (exhausted(stream)) {
        LOG_FATAL("[%1] End of stream reached before the rule could be constructed.", "deserializeLogicalRule");
        return nullptr;
    }
    // Each level costs two nested calls, so the limit bounds the call stack whatever the bytes
    // say. A rule exactly at the limit is still accepted.
    if (depth > kMaxRuleNestingDepth) {
        LOG_FATAL("[%1] Logical rules are nested deeper than %2 levels. Invalid logical rule.",
                  "deserializeLogicalRule", kMaxRuleNestingDepth);
        // Nothing after this point can be trusted: the rules around it fail too.
        stream.setStatus(QDataStream::ReadCorruptData);
        return nullptr;
    }
    // All is only a placeholder, since the real operator comes after the children in the stream.
    auto rule = std::make_unique<LogicalRule>(LogicalOperator::All);
    quint32 count = 0;
    stream >> count;
    // count comes from the stream and cannot be relied on: with a count of 4294967295 and only a
    // few bytes, the loop ends as soon as the bytes run out.
    for (quint32 i = 0; i < count && !exhausted(stream); ++i) {
        Rule* child = deserializeRule(stream, depth + 1);
        // A null child does not by itself fail the parent. If the stream can still be read, the
        // remaining children and the operator are taken as usual.
        if (child) {
            rule->addChild(child);
        } else {
            LOG_WARN("[%1] Failed to construct a child rule from binary. The corresponding LogicalRule will be "
                     "incomplete.",
                     "deserializeLogicalRule");
        }
    }
    // The operator number must still follow, so even a last child that ends exactly at the end of
    // the bytes means a truncated rule.
    if (exhausted(stream)) {
        LOG_FATAL("[%1] End of stream reached before the rule could be constructed.", "deserializeLogicalRule");
        return nullptr;
    }
    quint32 operatorNumber = 0;
    stream >> operatorNumber;
    if (!RuleOperatorRegistry<LogicalOperator>::isKnownOperatorType(operatorNumber)) {
        LOG_FATAL("[%1] Unknown logical operator type: %2. Invalid logical rule.", "deserializeLogicalRule",
                  operatorNumber);
        return nullptr;
    }
    rule->setOperatorType(static_cast<LogicalOperator::Type>(operatorNumber));
    return rule.release();
}

ExpressionRule* BinaryExpressionSerializer::deserializeExpressionRule(QDataStream& stream)
{
    if (exhausted(stream)) {
        LOG_FATAL("[%1] End of stream reached before the rule could be constructed.", "deserializeExpressionRule");
        return nullptr;
    }
    quint16 fieldNumber = 0;
    quint16 dataTypeNumber = 0;
    quint32 operatorNumber = 0;
    // The whole record, with its value and operator, is consumed before any check. A rule rejected
    // below thus leaves the stream at the next record, and its siblings can still be read.
    stream >> fieldNumber >> dataTypeNumber;
    const QVariant value = readLegacyVariant(stream);
    stream >> operatorNumber;

    // The three numbers are tested before the casts further down, so only known values become enum
    // members.
    if (!ExpressionFieldRegistry::isKnownFieldType(fieldNumber)) {
        LOG_FATAL("[%1] Unknown field type: %2. Invalid expression rule.", "deserializeExpressionRule", fieldNumber);
        return nullptr;
    }
    if (!isListedDataType(dataTypeNumber)) {
        LOG_FATAL("[%1] Unknown data type: %2. Invalid expression rule.", "deserializeExpressionRule", dataTypeNumber);
        return nullptr;
    }
    if (!RuleOperatorRegistry<ExpressionOperator>::isKnownOperatorType(operatorNumber)) {
        LOG_FATAL("[%1] Unknown expression operator type: %2. Invalid expression rule.", "deserializeExpressionRule",
                  operatorNumber);
        return nullptr;
    }

    const auto fieldType = static_cast<ExpressionField::Type>(fieldNumber);
    auto rule = std::make_unique<ExpressionRule>();
    rule->setFieldType(fieldType);
    rule->setOperatorType(static_cast<ExpressionOperator::Type>(operatorNumber));
    rule->setValue(value);
    const QSharedPointer<ExpressionField> field = rule->field();
    const ExpressionDataType dataType(static_cast<ExpressionDataType::Type>(dataTypeNumber));
    if (!field) {
        LOG_FATAL("[%1] Could not construct field: %2. Invalid expression rule.", "deserializeExpressionRule",
                  fieldNumber);
        return nullptr;
    }
    // Being in the table is not enough: a known data type can still be refused by this particular
    // field.
    if (!field->isAllowedDataType(dataType)) {
        LOG_FATAL("[%1] The data type \"%2\" is not allowed for field type \"%3\". Invalid expression rule.",
                  "deserializeExpressionRule", dataType.name(), ExpressionFieldRegistry::displayName(fieldType));
        return nullptr;
    }
    field->setDataType(dataType);
    return rule.release();
}
