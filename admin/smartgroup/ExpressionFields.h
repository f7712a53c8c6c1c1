#pragma once
// The ten field kinds of smart-group rules. Each has a default constructor for the registry's
// factory; the options kinds fill their options there.

#include "admin/smartgroup/LDAPField.h"
#include "admin/smartgroup/OptionsField.h"
#include "admin/smartgroup/TextLiteralField.h"

#include <QStringView>

#include <optional>

class ClientNameField : public TextLiteralField {
public:
    QVariant userValue(const PerUserExpressionData& user) const override;
};

class ClientCommentField : public TextLiteralField {
public:
    QVariant userValue(const PerUserExpressionData& user) const override;
};

// Rule value: one platform constant; a family constant (generic Windows, generic, Intel or
// PowerPC Mac) stands for every platform of the family.
class ClientOSPlatformField : public OptionsField {
public:
    ClientOSPlatformField();
    QVariant transformValueForEvaluation(const QVariant& value, const ExpressionEvaluationData& data,
                                         const PerUserExpressionData& user) const override;
    // The constant as decimal text; false when the platform is not known.
    QVariant userValue(const PerUserExpressionData& user) const override;
};

// The address as text; false without an address.
class ClientIPAddressField : public ExpressionField {
public:
    QList<ExpressionOperator::Type> allowedOperators() const override;
    ExpressionDataType dataType() const override { return ExpressionDataType(ExpressionDataType::Ip); }
    QVariant userValue(const PerUserExpressionData& user) const override;
};

class ClientIPSubnetField : public TextLiteralField {
public:
    QList<ExpressionOperator::Type> allowedOperators() const override;
    bool isAllowedDataType(const ExpressionDataType& type) const override;
    // The third part of a dotted address (5 for 192.168.5.10); false without an address.
    QVariant userValue(const PerUserExpressionData& user) const override;
    // The part before the last non-empty dot-separated part of an address's text (empty parts
    // dropped, as a split would); none for an address without two such parts (IPv6).
    static std::optional<QStringView> subnetOf(QStringView address);
};

class ComputerFromUserField : public LDAPField {
public:
    bool isUser() const override { return true; }
    QVariant userValue(const PerUserExpressionData& user) const override;
};

// Hidden from editors; its rules never match.
class Inventory9xField : public ExpressionField {
public:
    QList<ExpressionOperator::Type> allowedOperators() const override { return {ExpressionOperator::In}; }
    ExpressionDataType dataType() const override { return ExpressionDataType(ExpressionDataType::String); }
    QVariant transformValueForEvaluation(const QVariant& value, const ExpressionEvaluationData& data,
                                         const PerUserExpressionData& user) const override;
    QVariant userValue(const PerUserExpressionData& user) const override;
    bool shouldClearOnChange() const override { return true; }
};

class LDComputerField : public LDAPField {
public:
    bool isUser() const override { return false; }
    QVariant userValue(const PerUserExpressionData& user) const override;
};

class IOSDeviceTypeField : public OptionsField {
public:
    IOSDeviceTypeField();
    QVariant transformValueForEvaluation(const QVariant& value, const ExpressionEvaluationData& data,
                                         const PerUserExpressionData& user) const override;
    QVariant userValue(const PerUserExpressionData& user) const override;
};

// Rule value: an inventory query map (with its "hash"); the client matches when the query's
// results in the evaluation data hold its id.
class IntegratedInventoryField : public ExpressionField {
public:
    QList<ExpressionOperator::Type> allowedOperators() const override { return {ExpressionOperator::In}; }
    ExpressionDataType dataType() const override { return ExpressionDataType(ExpressionDataType::Query); }
    // The query's id list; an invalid variant (no match) when the run has no result for it.
    QVariant transformValueForEvaluation(const QVariant& value, const ExpressionEvaluationData& data,
                                         const PerUserExpressionData& user) const override;
    QVariant userValue(const PerUserExpressionData& user) const override;
};
