#pragma once
// Client of the inventory service's directory settings, below "inv/ldap/": the authoritative
// directory server and the directory configuration used for MDM authentication. Host and port
// come from the client's configuration (configure). Every call blocks and hands back the
// transport's reply as it came. For the administration side; the daemon never creates one.
//
//   PUT    "configuration/"                   the configuration, on behalf of the administrator
//   DELETE "configuration/"                   on behalf of the administrator
//   PUT    "compare_mdm_auth_configuration/" the configuration
//   PUT    "mdm_auth_configuration/"         the configuration

#include "admin/LDAPServerConfiguration.h"
#include "core/http/DjangoRestClient.h"

class LDAPRestClient : public DjangoRestClient {
    Q_OBJECT
public:
    LDAPRestClient();
    ~LDAPRestClient() override;

    NetworkReply sendAuthoritativeServer(const LDAPServerConfiguration& configuration, const AdminInfo& admin);
    NetworkReply deleteAuthoritativeServer(const AdminInfo& admin);
    NetworkReply compareMDMAuthConfiguration(const LDAPServerConfiguration& configuration);
    NetworkReply setMDMAuthConfiguration(const LDAPServerConfiguration& configuration);
};
