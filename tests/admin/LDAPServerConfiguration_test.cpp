#include "admin/LDAPServerConfiguration.h"
#include "core/foundation/JsonHelpers.h"

#include <gtest/gtest.h>

TEST(LDAPServerConfiguration, SendsOnlyTheKeysThatWereSet)
{
    LDAPServerConfiguration configuration;
    configuration.setHost(QStringLiteral("ldap.example.org"));
    EXPECT_EQ(jsonSerialize(configuration.toVariant()), QByteArray(R"({"hostname":"ldap.example.org"})"));
    EXPECT_EQ(configuration.port(), 0u);
    EXPECT_EQ(configuration.serverType(), gpb_server::ActiveDirectory);
    EXPECT_EQ(configuration.protocol(), gpb_server::LDAP);
    EXPECT_EQ(configuration.serverCertCheck(), gpb_server::CHECK_VALIDITY);
}

TEST(LDAPServerConfiguration, SettersStoreNumbersAndEnumerationsAsIntegers)
{
    LDAPServerConfiguration configuration;
    configuration.setOrphanChangeLimit(25);
    configuration.setKeepRemoved(4000000000u);
    configuration.setPort(636);
    configuration.setServerType(gpb_server::SambaLDAP);
    configuration.setProtocol(gpb_server::STARTTLS);
    configuration.setServerCertCheck(gpb_server::CHECK_NONE);
    EXPECT_EQ(jsonSerialize(configuration.toVariant()),
              QByteArray(R"({"keep_removed":4000000000,"port":636,"protocol":2,"safety":25,"server_cert_check":1,"server_type":3})"));
    EXPECT_EQ(configuration.serverType(), gpb_server::SambaLDAP);
    EXPECT_EQ(configuration.protocol(), gpb_server::STARTTLS);
    EXPECT_EQ(configuration.serverCertCheck(), gpb_server::CHECK_NONE);
    EXPECT_EQ(configuration.orphanChangeLimit(), 25u);
}

TEST(LDAPServerConfiguration, ReadsTheServersNumberForms)
{
    const LDAPServerConfiguration read =
        LDAPServerConfiguration::fromVariant(jsonParse(R"({"safety": 25, "port": "636", "keep_removed": "x"})").toMap());
    EXPECT_EQ(read.orphanChangeLimit(), 25u);
    EXPECT_EQ(read.port(), 636u);
    EXPECT_EQ(read.keepRemoved(), 0u);
}
