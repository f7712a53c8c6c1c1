#include "model/HXIUser.h"

#include <gtest/gtest.h>

namespace {

using P = HXIUser::Permissions;

TEST(UserPermissions, NamesAreTheAreaAndTheRightBelowHxauth)
{
    const struct {
        const QString& name;
        const char* expected;
    } cases[] = {
        {P::ACTIVATION_LOCK::MANAGE_ACTIVATION_LOCK_BYPASS_CODES, "hxauth.activation_lock.manage_activation_lock_bypass_codes"},
        {P::DRAVIKS::ENROLL_AND_REMOVE, "hxauth.draviks.enroll_and_remove"},
        {P::CLIENTS::MODIFY, "hxauth.clients.modify"},
        {P::FILESETS::MODIFY, "hxauth.filesets.modify"},
        {P::FIRMWARE_PASSWORD_RECOVERY_LOCK::MANAGE_FIRMWARE_PASSWORD_RECOVERY_LOCK,
         "hxauth.firmware_password_recovery_lock.manage_firmware_password_recovery_lock"},
        {P::PREFERENCES::UPLOAD_SERVER_CERTIFICATE, "hxauth.preferences.upload_server_certificate"},
        {P::USERS::ADMINISTER, "hxauth.users.administer"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.name, QLatin1String(c.expected));
}

TEST(UserPermissions, TheRecordStaysAMapOnly)
{
    // The names are class constants: the record is still its map and nothing more.
    HXIUser user = HXIUser::fromVariant(QVariantMap{{"name", "ann"}});
    EXPECT_EQ(user.m_data.value("name").toString(), "ann");
    EXPECT_EQ(sizeof(HXIUser), sizeof(HXIBaseClass));
}

} // namespace
