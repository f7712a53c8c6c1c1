#include "admin/web/LDAPRestClient.h"

LDAPRestClient::LDAPRestClient()
    : DjangoRestClient(QString(), 0, QStringLiteral("inv/ldap"), PeerVerificationAuto)
{
}

LDAPRestClient::~LDAPRestClient() = default;

NetworkReply LDAPRestClient::sendAuthoritativeServer(const LDAPServerConfiguration& configuration,
                                                     const AdminInfo& admin)
{
    return blockingPut(QStringLiteral("configuration/"), QVariant(configuration.toVariant()), admin);
}

NetworkReply LDAPRestClient::deleteAuthoritativeServer(const AdminInfo& admin)
{
    return blockingDelete(QStringLiteral("configuration/"), admin);
}

NetworkReply LDAPRestClient::compareMDMAuthConfiguration(const LDAPServerConfiguration& configuration)
{
    return blockingPut(QStringLiteral("compare_mdm_auth_configuration/"), QVariant(configuration.toVariant()),
                       AdminInfo());
}

NetworkReply LDAPRestClient::setMDMAuthConfiguration(const LDAPServerConfiguration& configuration)
{
    return blockingPut(QStringLiteral("mdm_auth_configuration/"), QVariant(configuration.toVariant()), AdminInfo());
}
