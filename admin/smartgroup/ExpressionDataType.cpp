/*
 * Maps the kinds of right-hand side between number, stored name and display text through one
 * table, which both lookups search from the front and copy an entry from.
 */
#include "admin/smartgroup/ExpressionDataType.h"

#include <QCoreApplication>

const std::vector<ExpressionDataType::TypeInfo>& ExpressionDataType::_typeInfoList()
{
    // Built on the first call, so a translator has to be installed before then for the display
    // names to come out translated.
    static const std::vector<TypeInfo> ret = [] {
        // Marked for lupdate with the context asked for here (lupdate files a call named tr
        // under the class).
        const auto translated = [](const char* text) { return QCoreApplication::translate("QObject", text); };
        return std::vector<TypeInfo>{
            {String, QStringLiteral("string"), translated(QT_TRANSLATE_NOOP("QObject", "Text Literal"))},
            {Ip, QStringLiteral("ip"), translated(QT_TRANSLATE_NOOP("QObject", "IP Address"))},
            {LdapGroupSpecifierRecursive, QStringLiteral("ldap_group_specifier_recursive"),
             translated(QT_TRANSLATE_NOOP("QObject", "LDAP Spec"))},
            {LdapGroupSpecifierNonRecursive, QStringLiteral("ldap_group_specifier_non_recursive"),
             translated(QT_TRANSLATE_NOOP("QObject", "LDAP Spec NonRec"))},
            {Options, QStringLiteral("options"), translated(QT_TRANSLATE_NOOP("QObject", "Text Replacement ID"))},
            {Query, QStringLiteral("query"), translated(QT_TRANSLATE_NOOP("QObject", "Query"))},
        };
    }();
    return ret;
}

ExpressionDataType::ExpressionDataType(Type type)
{
    // When no entry fits, m_info keeps its defaults: number 9 gives type() 0 with an empty name(),
    // whereas number 0 gives the name "string".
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
    // The same value as for the name "string", so only *ok tells an unknown name from a real one.
    return ExpressionDataType(String);
}
