/*
 * Checks how the organization record translates between its accessors and the map exchanged with
 * the server: absent keys read as empty texts, a number reads as text, and a setter must write
 * under exactly the key its getter reads.
 */
#include "admin/OrganizationInfo.h"

#include <gtest/gtest.h>

TEST(OrganizationInfo, EmptyRecordGivesEmptyTexts)
{
    const OrganizationInfo info;
    EXPECT_TRUE(info.organizationName().isEmpty());
    EXPECT_TRUE(info.organizationPhone().isEmpty());
    EXPECT_TRUE(info.organizationLostModeFootnote().isEmpty());
}

TEST(OrganizationInfo, ReadsTheServersKeys)
{
    // The e-mail key is matched exactly, so "OrganizationEMail" with a capital M is not read.
    const OrganizationInfo info(QVariantMap{{"OrganizationPhone", 5551234},
                                            {"OrganizationEMail", "wrong@key"},
                                            {"OrganizationShortName", "HX"}});
    EXPECT_EQ(info.organizationPhone(), "5551234");
    EXPECT_TRUE(info.organizationEmail().isEmpty());
    EXPECT_EQ(info.organizationShortName(), "HX");
}

TEST(OrganizationInfo, SettersWriteTheKeysTheServerReads)
{
    OrganizationInfo info;
    info.setOrganizationEMail("it@example.org");
    // An empty text is stored, not dropped; value() alone could not tell that from an absent key.
    info.setOrganizationLostModeMessage("");
    const QVariantMap map = toVariant(info).toMap();
    EXPECT_EQ(map.value("OrganizationEmail").toString(), "it@example.org");
    ASSERT_TRUE(map.contains("OrganizationLostModeMessage"));
    EXPECT_EQ(map.value("OrganizationLostModeMessage").toString(), "");
    EXPECT_EQ(info.organizationEmail(), "it@example.org");
}
