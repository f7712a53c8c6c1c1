#include "admin/smartgroup/LDAPField.h"

#include "admin/smartgroup/ExpressionEvaluationData.h"

#include <QStringList>

ExpressionDataType LDAPField::dataType() const
{
    return ExpressionDataType(m_recursive ? ExpressionDataType::LdapGroupSpecifierRecursive
                                          : ExpressionDataType::LdapGroupSpecifierNonRecursive);
}

bool LDAPField::isAllowedDataType(const ExpressionDataType& type) const
{
    return type == ExpressionDataType::LdapGroupSpecifierRecursive
        || type == ExpressionDataType::LdapGroupSpecifierNonRecursive;
}

void LDAPField::setDataType(const ExpressionDataType& type)
{
    if (type == ExpressionDataType::LdapGroupSpecifierRecursive)
        m_recursive = true;
    else if (type == ExpressionDataType::LdapGroupSpecifierNonRecursive)
        m_recursive = false;
}

QVariant LDAPField::transformValueForEvaluation(const QVariant& value, const ExpressionEvaluationData&,
                                                const PerUserExpressionData& user) const
{
    const QString group = value.toString();
    QStringList members;
    if (!group.isEmpty() && user.groupResolver)
        user.groupResolver(user.groupResolverContext, m_recursive, group, members);
    return members;
}
