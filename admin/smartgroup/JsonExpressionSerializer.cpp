#include "admin/smartgroup/JsonExpressionSerializer.h"

#include "admin/HashTaggedJsonQuery.h"
#include "admin/smartgroup/ExpressionFieldRegistry.h"
#include "admin/smartgroup/ExpressionFields.h"
#include "admin/smartgroup/ExpressionRule.h"
#include "admin/smartgroup/LogicalRule.h"
#include "admin/smartgroup/RuleOperatorRegistry.h"
#include "core/foundation/JsonHelpers.h"
#include "core/foundation/Logger.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringList>

#include <memory>

namespace {

const QString kType = QStringLiteral("type");
const QString kVersion = QStringLiteral("version");
const QString kCriteria = QStringLiteral("criteria");
const QString kLogic = QStringLiteral("logic");
const QString kExpressions = QStringLiteral("expressions");
const QString kSource = QStringLiteral("source");
const QString kDataType = QStringLiteral("data_type");
const QString kOperator = QStringLiteral("operator");
const QString kQualifier = QStringLiteral("qualifier");
const QString kHash = QStringLiteral("hash");
const QString kSmartGroup = QStringLiteral("smart_group");

} // namespace

Rule* JsonExpressionSerializer::deserialize(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        LOG_FATAL("[%1] Could not decode JSON with smart group definition: %2", "deserialize", error.errorString());
        return nullptr;
    }
    const QJsonObject object = document.object();
    if (object.value(kType).toString() != kSmartGroup) {
        LOG_FATAL("[%1] The JSON document does not contain a smart group definition.", "deserialize");
        return nullptr;
    }
    const int version = object.value(kVersion).toInt();
    if (version != kRuleFormatVersion) {
        LOG_FATAL("[%1] Unsupported smart group definition format version %2. The minimum supported version is %3 "
                  "and the current version is %4.",
                  "deserialize", version, int(kMinSupportedRuleFormatVersion), int(kRuleFormatVersion));
        return nullptr;
    }
    const QJsonObject criteria = object.value(kCriteria).toObject();
    if (criteria.isEmpty()) {
        LOG_FATAL("[%1] The smart group definition lacks a criteria.", "deserialize");
        return nullptr;
    }
    return deserializeLogicalRule(criteria, 1);
}

LogicalRule* JsonExpressionSerializer::deserializeLogicalRule(const QJsonObject& object, int depth)
{
    const QString logic = object.value(kLogic).toString();
    bool known = false;
    const LogicalOperator::Type type = RuleOperatorRegistry<LogicalOperator>::operatorTypeFromName(logic, &known);
    if (!known) {
        LOG_FATAL("[%1] Unknown logical operator name: %2. Invalid logical rule.", "deserializeLogicalRule", logic);
        return nullptr;
    }
    auto rule = std::make_unique<LogicalRule>(LogicalOperator::All);
    rule->setOperatorType(type);
    const QJsonArray elements = object.value(kExpressions).toArray();
    for (const QJsonValue& element : elements) {
        const QJsonObject child = element.toObject();
        Rule* made = nullptr;
        if (child.contains(kLogic)) {
            if (depth < kMaxRuleNestingDepth) {
                made = deserializeLogicalRule(child, depth + 1);
            } else {
                LOG_FATAL("[%1] Logical rules are nested deeper than %2 levels. Invalid logical rule.",
                          "deserializeLogicalRule", kMaxRuleNestingDepth);
            }
        } else {
            made = deserializeExpressionRule(child);
        }
        if (made) {
            rule->addChild(made);
        } else {
            LOG_WARN("[%1] Failed to construct a child rule from json. The corresponding LogicalRule will be "
                     "incomplete.",
                     "deserializeLogicalRule");
        }
    }
    return rule.release();
}

ExpressionRule* JsonExpressionSerializer::deserializeExpressionRule(const QJsonObject& object)
{
    const QString source = object.value(kSource).toString();
    const QString dataTypeName = object.value(kDataType).toString();
    const QString operatorName = object.value(kOperator).toString();
    const QVariant qualifier = object.value(kQualifier).toVariant();

    bool fieldKnown = false;
    bool dataTypeKnown = false;
    bool operatorKnown = false;
    const ExpressionField::Type fieldType = ExpressionFieldRegistry::fieldTypeFromName(source, &fieldKnown);
    const ExpressionDataType dataType = ExpressionDataType::fromName(dataTypeName, &dataTypeKnown);
    const ExpressionOperator::Type operatorType =
        RuleOperatorRegistry<ExpressionOperator>::operatorTypeFromName(operatorName, &operatorKnown);
    if (!fieldKnown) {
        LOG_FATAL("[%1] Unknown field type: %2. Invalid expression rule.", "deserializeExpressionRule", source);
        return nullptr;
    }
    if (!dataTypeKnown) {
        LOG_FATAL("[%1] Unknown data type: %2. Invalid expression rule.", "deserializeExpressionRule", dataTypeName);
        return nullptr;
    }
    if (!operatorKnown) {
        LOG_FATAL("[%1] Unknown expression operator name: %2. Invalid expression rule.", "deserializeExpressionRule",
                  operatorName);
        return nullptr;
    }

    auto rule = std::make_unique<ExpressionRule>();
    rule->setFieldType(fieldType);
    rule->setOperatorType(operatorType);
    const QSharedPointer<ExpressionField> field = rule->field();
    if (!field) {
        LOG_FATAL("[%1] Could not construct field: %2. Invalid expression rule.", "deserializeExpressionRule",
                  int(fieldType));
        return nullptr;
    }
    if (!field->isAllowedDataType(dataType)) {
        LOG_FATAL("[%1] The data type \"%2\" is not allowed for field type \"%3\". Invalid expression rule.",
                  "deserializeExpressionRule", dataType.name(), ExpressionFieldRegistry::displayName(fieldType));
        return nullptr;
    }
    rule->setValue(decodeValue(field.data(), qualifier));
    field->setDataType(dataType);
    return rule.release();
}

QVariant JsonExpressionSerializer::decodeValue(const ExpressionField* field, const QVariant& value)
{
    if (dynamic_cast<const OptionsField*>(field))
        return decodeOptionsValue(field, value);
    if (dynamic_cast<const IntegratedInventoryField*>(field)) {
        // The hash covers the text as read, a "hash" already there included.
        HashTaggedJsonQuery query;
        static_cast<QVariantMap&>(query) = value.toMap();
        query.updateHash();
        QVariantMap map = value.toMap();
        map.insert(kHash, QVariant::fromValue<quint64>(query.hash()));
        return map;
    }
    if (dynamic_cast<const LDAPField*>(field)) {
        const QStringList texts = value.toStringList();
        return texts.isEmpty() ? QString() : texts.first();
    }
    return value;
}

QVariant JsonExpressionSerializer::decodeOptionsValue(const ExpressionField* field, const QVariant& value)
{
    const QString name = value.toString();
    const OptionsField::Option option = static_cast<const OptionsField*>(field)->findOptionByName(name);
    if (option.name.isEmpty() || option.name != name) {
        LOG_FATAL("[%1] Error parsing smart group. Could not find option name \"%2\". Smart group will be incomplete.",
                  "decodeOptionsValue", name);
        return {};
    }
    return option.id;
}

QByteArray JsonExpressionSerializer::serialize(const Rule* rule)
{
    if (!dynamic_cast<const LogicalRule*>(rule)) {
        LOG_FATAL("[%1] Invalid smart group definition. The smart group lacks a top-level logical rule (all/any). As "
                  "a result, the saved smart group will contain no rules.",
                  "serialize");
        return {};
    }
    const QVariantMap document = toJson(rule);
    if (document.isEmpty())
        return {}; // too deep; logged where found
    return jsonSerialize(document);
}

QVariantMap JsonExpressionSerializer::toJson(const Rule* rule)
{
    const auto* logical = dynamic_cast<const LogicalRule*>(rule);
    if (!logical)
        return {};
    bool ok = true;
    const QJsonObject criteria = serializeLogicalRule(logical, 1, &ok);
    if (!ok)
        return {};
    return QVariantMap{{kType, kSmartGroup}, {kVersion, int(kRuleFormatVersion)}, {kCriteria, criteria}};
}

QJsonObject JsonExpressionSerializer::serializeLogicalRule(const LogicalRule* rule, int depth, bool* ok)
{
    QJsonObject object;
    const QSharedPointer<LogicalOperator> op = rule->logicalOperator();
    object.insert(kLogic, op ? op->name() : QString());
    QJsonArray expressions;
    for (const QSharedPointer<Rule>& child : rule->children()) {
        if (const auto* expression = dynamic_cast<const ExpressionRule*>(child.data())) {
            expressions.append(serializeExpressionRule(expression));
        } else if (const auto* nested = dynamic_cast<const LogicalRule*>(child.data())) {
            // A tree the readers would refuse is not saved at all, rather than saved and lost.
            if (depth >= kMaxRuleNestingDepth) {
                LOG_FATAL("[%1] Invalid smart group definition. Logical rules are nested deeper than %2 levels; the "
                          "smart group cannot be saved.",
                          "serializeLogicalRule", kMaxRuleNestingDepth);
                *ok = false;
                return {};
            }
            expressions.append(serializeLogicalRule(nested, depth + 1, ok));
            if (!*ok)
                return {};
        } else {
            LOG_FATAL("[%1] Invalid smart group definition. An empty child rule was skipped while saving the smart "
                      "group.",
                      "serializeLogicalRule");
        }
    }
    object.insert(kExpressions, expressions);
    return object;
}

QJsonObject JsonExpressionSerializer::serializeExpressionRule(const ExpressionRule* rule)
{
    QJsonObject object;
    const QSharedPointer<ExpressionField> field = rule->field();
    const QSharedPointer<ExpressionOperator> op = rule->expressionOperator();
    object.insert(kSource, field ? ExpressionFieldRegistry::name(field->type()) : QString());
    object.insert(kDataType, field ? field->dataType().name() : QString());
    object.insert(kOperator, op ? RuleOperatorRegistry<ExpressionOperator>::operatorName(op->type()) : QString());
    object.insert(kQualifier, encodeValue(rule));
    return object;
}

QJsonValue JsonExpressionSerializer::encodeValue(const ExpressionRule* rule)
{
    if (dynamic_cast<const OptionsField*>(rule->field().data()))
        return encodeOptionsValue(rule);
    return QJsonValue::fromVariant(rule->value());
}

QJsonValue JsonExpressionSerializer::encodeOptionsValue(const ExpressionRule* rule)
{
    const auto* field = static_cast<const OptionsField*>(rule->field().data());
    const QVariant& value = rule->value();
    const OptionsField::Option option = value.isValid() ? field->option(value) : OptionsField::Option();
    return option.name;
}
