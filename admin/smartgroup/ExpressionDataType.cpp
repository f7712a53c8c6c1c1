#include "admin/smartgroup/ExpressionDataType.h"

#include <QCoreApplication>

const std::vector<ExpressionDataType::TypeInfo>& ExpressionDataType::_typeInfoList()
{
    static const std::vector<TypeInfo> ret = [] {
        const auto tr = [](const char* text) { return QCoreApplication::translate("QObject", text); };
        return std::vector<TypeInfo>{
            {String, QStringLiteral("string"), tr("Text Literal")},
            {Ip, QStringLiteral("ip"), tr("IP Address")},
            {LdapGroupSpecifierRecursive, QStringLiteral("ldap_group_specifier_recursive"), tr("LDAP Spec")},
            {LdapGroupSpecifierNonRecursive, QStringLiteral("ldap_group_specifier_non_recursive"),
             tr("LDAP Spec NonRec")},
            {Options, QStringLiteral("options"), tr("Text Replacement ID")},
            {Query, QStringLiteral("query"), tr("Query")},
        };
    }();
    return ret;
}

ExpressionDataType::ExpressionDataType(Type type)
{
    for (const TypeInfo& info : _typeInfoList()) {
        if (info.type == type) {
            m_info = info;
            break;
        }
    }
}

ExpressionDataType::ExpressionDataType(TypeInfo info) : m_info(std::move(info)) {}

ExpressionDataType ExpressionDataType::fromName(const QString& name, bool* ok)
{
    for (const TypeInfo& info : _typeInfoList()) {
        if (info.name == name) {
            if (ok)
                *ok = true;
            return ExpressionDataType(info);
        }
    }
    if (ok)
        *ok = false;
    return ExpressionDataType(String);
}
