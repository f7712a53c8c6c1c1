#pragma once
// One directory (LDAP) server's settings as the server's JSON object. The bind password only
// travels inside this map to the server: never log the map or the password. Plain value type,
// no lock; copies share the map until one changes.

#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include <QString>
#include <QVariantMap>

class LDAPServerConfiguration {
public:
    // Shares the map; nothing is checked.
    static LDAPServerConfiguration fromVariant(const QVariantMap& map);
    QVariantMap toVariant() const { return m_map; }

    // Absent keys read as 0, an empty text or the enumeration's value 0.
    quint32 orphanChangeLimit() const;
    void setOrphanChangeLimit(quint32 limit);
    quint32 keepRemoved() const;
    void setKeepRemoved(quint32 value);
    QString host() const;
    void setHost(const QString& host);
    quint32 port() const;
    void setPort(quint32 port);
    QString baseDN() const;
    void setBaseDN(const QString& baseDN);
    QString user() const;
    void setUser(const QString& user);
    QString password() const;
    void setPassword(const QString& password);
    gpb_server::LDAPServerType serverType() const;
    void setServerType(gpb_server::LDAPServerType type);
    gpb_server::LDAPProtocol protocol() const;
    void setProtocol(gpb_server::LDAPProtocol protocol);
    gpb_server::LDAPServerCertCheck serverCertCheck() const;
    void setServerCertCheck(gpb_server::LDAPServerCertCheck check);

private:
    QVariantMap m_map;
};
