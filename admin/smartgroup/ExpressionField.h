#pragma once
// What a smart-group expression rule compares: the client's own value, the rule's value made
// ready for comparison, an optional operator that replaces the rule's during evaluation, and
// what an editor may offer. Fields hold no state that evaluation changes, so one field may be
// read from several threads at once; setDataType belongs to the thread that edits the rule.

#include "admin/smartgroup/ExpressionDataType.h"
#include "admin/smartgroup/RuleOperator.h"

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

struct ExpressionEvaluationData;
struct PerUserExpressionData;

class ExpressionField {
public:
    enum Type : qint32 {
        ClientName = 0,
        ClientComment = 1,
        ClientPlatform = 2,
        ClientIP = 3,
        ClientSubnet = 4,
        LdapUser = 5,
        LegacyInventory = 6,
        LdapComputer = 7,
        IOSDeviceType = 8,
        Inventory = 9,
    };

    virtual ~ExpressionField() = default;
    // The first one is the default operator of a rule on this field.
    virtual QList<ExpressionOperator::Type> allowedOperators() const = 0;
    virtual ExpressionDataType dataType() const = 0;
    virtual QSharedPointer<ExpressionOperator> delegateOperator() const;
    virtual QVariant transformValueForEvaluation(const QVariant& value, const ExpressionEvaluationData& data,
                                                 const PerUserExpressionData& user) const;
    virtual QVariant userValue(const PerUserExpressionData& user) const = 0;
    virtual bool isAllowedDataType(const ExpressionDataType& type) const;
    // Whether a rule's value is cleared when the rule moves to another field.
    virtual bool shouldClearOnChange() const;
    virtual void setDataType(const ExpressionDataType& type);

    Type type() const { return m_type; }
    // Set by the registry when it creates the field.
    void setType(Type type) { m_type = type; }
    QString name() const;
    QString displayName() const;
    // A new field of the same type owned by the caller, given the own data type (an LDAP field
    // keeps its recursive flag); null when the type is not registered.
    ExpressionField* clone() const;

private:
    Type m_type = ClientName;
};
