#pragma once
// The organisation details the server keeps for the installation, as the server's JSON
// object. Copies share the map until one changes. No lock.

#include <QString>
#include <QVariant>
#include <QVariantMap>

class OrganizationInfo {
public:
    OrganizationInfo() = default;
    explicit OrganizationInfo(const QVariantMap& map) : m_map(map) {}

    QVariantMap map() const { return m_map; }

    QString organizationName() const;
    void setOrganizationName(const QString& text);
    QString organizationAddress() const;
    void setOrganizationAddress(const QString& text);
    QString organizationPhone() const;
    void setOrganizationPhone(const QString& text);
    QString organizationEmail() const;
    // Spelt with a capital M, while the key and the getter say "Email".
    void setOrganizationEMail(const QString& text);
    QString organizationMagic() const;
    void setOrganizationMagic(const QString& text);
    QString organizationLostModeMessage() const;
    void setOrganizationLostModeMessage(const QString& text);
    QString organizationLostModeFootnote() const;
    void setOrganizationLostModeFootnote(const QString& text);
    QString organizationShortName() const;
    void setOrganizationShortName(const QString& text);

private:
    QString text(const QString& key) const { return m_map.value(key).toString(); }
    void setText(const QString& key, const QString& text) { m_map.insert(key, text); }

    QVariantMap m_map;
};

QVariant toVariant(const OrganizationInfo& info);
