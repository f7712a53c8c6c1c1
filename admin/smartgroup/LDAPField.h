#pragma once
// Base of the directory fields: the rule names an LDAP group, the per-client resolver expands it
// to its members' directory names, and "in" matches when one of the client's names is among them.

#include "admin/smartgroup/ExpressionField.h"

class LDAPField : public ExpressionField {
public:
    QList<ExpressionOperator::Type> allowedOperators() const override { return {ExpressionOperator::In}; }
    // 2 (recursive) while the flag is set, else 3.
    ExpressionDataType dataType() const override;
    bool isAllowedDataType(const ExpressionDataType& type) const override;
    // 2 sets the recursive flag, 3 clears it, anything else leaves it.
    void setDataType(const ExpressionDataType& type) override;
    // The group's members; empty without a resolver or for an empty group text.
    QVariant transformValueForEvaluation(const QVariant& value, const ExpressionEvaluationData& data,
                                         const PerUserExpressionData& user) const override;
    virtual bool isUser() const = 0;

    bool isRecursive() const { return m_recursive; }

private:
    bool m_recursive = true;
};
