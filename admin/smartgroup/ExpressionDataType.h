#pragma once
// The kind of a smart-group rule's right-hand side: its number travels in the legacy binary
// rule stream, its name in the JSON rule document. A plain value; any thread.

#include <QString>

#include <vector>

class ExpressionDataType {
public:
    enum Type : qint32 {
        String = 0,
        Ip = 1,
        LdapGroupSpecifierRecursive = 2,
        LdapGroupSpecifierNonRecursive = 3,
        Options = 4,
        Query = 5,
    };

    struct TypeInfo {
        Type type = String;
        QString name;
        QString displayName;
    };

    // The six entries in number order; display names are translated when the table is first
    // built and keep that language.
    static const std::vector<TypeInfo>& _typeInfoList();

    // An unknown number gives type 0 with empty texts (still equal to "string").
    ExpressionDataType(Type type = String);
    explicit ExpressionDataType(TypeInfo info);

    // Case-sensitive; an unknown name gives "string" and *ok false.
    static ExpressionDataType fromName(const QString& name, bool* ok = nullptr);

    Type type() const { return m_info.type; }
    const QString& name() const { return m_info.name; }
    const QString& displayName() const { return m_info.displayName; }

    // Only the numbers are compared.
    bool operator==(const ExpressionDataType& other) const { return m_info.type == other.m_info.type; }
    bool operator==(Type type) const { return m_info.type == type; }

private:
    TypeInfo m_info;
};
