#include "admin/LDAPServerConfiguration.h"

namespace {
const QString kSafety = QStringLiteral("safety");
const QString kKeepRemoved = QStringLiteral("keep_removed");
const QString kHostname = QStringLiteral("hostname");
const QString kPort = QStringLiteral("port");
const QString kBaseDN = QStringLiteral("base_dn");
const QString kUsername = QStringLiteral("username");
const QString kPassword = QStringLiteral("password");
const QString kServerType = QStringLiteral("server_type");
const QString kProtocol = QStringLiteral("protocol");
const QString kServerCertCheck = QStringLiteral("server_cert_check");
} // namespace

LDAPServerConfiguration LDAPServerConfiguration::fromVariant(const QVariantMap& map)
{
    LDAPServerConfiguration configuration;
    configuration.m_map = map;
    return configuration;
}

quint32 LDAPServerConfiguration::orphanChangeLimit() const
{
    return quint32(m_map.value(kSafety).toInt());
}

void LDAPServerConfiguration::setOrphanChangeLimit(quint32 limit)
{
    m_map.insert(kSafety, limit);
}

quint32 LDAPServerConfiguration::keepRemoved() const
{
    return quint32(m_map.value(kKeepRemoved).toInt());
}

void LDAPServerConfiguration::setKeepRemoved(quint32 value)
{
    m_map.insert(kKeepRemoved, value);
}

QString LDAPServerConfiguration::host() const
{
    return m_map.value(kHostname).toString();
}

void LDAPServerConfiguration::setHost(const QString& host)
{
    m_map.insert(kHostname, host);
}

quint32 LDAPServerConfiguration::port() const
{
    return m_map.value(kPort).toUInt();
}

void LDAPServerConfiguration::setPort(quint32 port)
{
    m_map.insert(kPort, port);
}

QString LDAPServerConfiguration::baseDN() const
{
    return m_map.value(kBaseDN).toString();
}

void LDAPServerConfiguration::setBaseDN(const QString& baseDN)
{
    m_map.insert(kBaseDN, baseDN);
}

QString LDAPServerConfiguration::user() const
{
    return m_map.value(kUsername).toString();
}

void LDAPServerConfiguration::setUser(const QString& user)
{
    m_map.insert(kUsername, user);
}

QString LDAPServerConfiguration::password() const
{
    return m_map.value(kPassword).toString();
}

void LDAPServerConfiguration::setPassword(const QString& password)
{
    m_map.insert(kPassword, password);
}

gpb_server::LDAPServerType LDAPServerConfiguration::serverType() const
{
    return gpb_server::LDAPServerType(m_map.value(kServerType).toInt());
}

void LDAPServerConfiguration::setServerType(gpb_server::LDAPServerType type)
{
    m_map.insert(kServerType, int(type));
}

gpb_server::LDAPProtocol LDAPServerConfiguration::protocol() const
{
    return gpb_server::LDAPProtocol(m_map.value(kProtocol).toInt());
}

void LDAPServerConfiguration::setProtocol(gpb_server::LDAPProtocol protocol)
{
    m_map.insert(kProtocol, int(protocol));
}

gpb_server::LDAPServerCertCheck LDAPServerConfiguration::serverCertCheck() const
{
    return gpb_server::LDAPServerCertCheck(m_map.value(kServerCertCheck).toInt());
}

void LDAPServerConfiguration::setServerCertCheck(gpb_server::LDAPServerCertCheck check)
{
    m_map.insert(kServerCertCheck, int(check));
}
