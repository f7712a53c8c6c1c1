// The administrator permission names and their sets, one row per area with every right of it,
// written out from the list of rights the server grants: each constant's text, each area's set,
// and the set of all names.

#include "model/HXIUser.h"

#include <gtest/gtest.h>

#include <QSet>

#include <string>
#include <vector>

namespace {

using P = HXIUser::Permissions;

// Compares the permission constants and sets of HXIUser with a table written by hand. Each Area
// names a group of rights, points to the function that returns its set, and lists its Rights as
// pairs of constant and expected text. areas() supplies the table twice: as parameters for the
// tests that look at one area at a time, and to the test that adds the areas up and compares them
// with the set of all names. A last test checks that the record itself holds no more than its map.
struct Right {
    // Bound to the constant itself and not to a copy, so it must never be given a temporary. A
    // reference member also means that a Right can be copied but not assigned.
    const QString& constant;
    const char* text;
};

struct Area {
    const char* name;
    // Holds the function and not its result, so building the table does not ask for a single set.
    const QSet<QString>& (*set)();
    std::vector<Right> rights;
};

// Makes GoogleTest print a parameter as its area name; without it the struct would appear as raw
// bytes.
void PrintTo(const Area& area, std::ostream* os)
{
    *os << area.name;
}

// Builds a fresh table on each call. A right added to the class needs a row here and a higher
// total in the whole-set test; a new area needs its own block. The order of rows and areas has no
// effect on the results, as they end up in sets.
std::vector<Area> areas()
{
    // Each text is "hxauth.", the area in lower case, a dot and the right in lower case:
    // CLIENTS::REMOTE_WIPE is "hxauth.clients.remote_wipe". The area part keeps equal rights
    // apart, since MODIFY occurs in ASSOCIATIONS, CLIENTS, CUSTOM_FIELDS and FILESETS.
    return {
        {"ACTIVATION_LOCK", &P::ACTIVATION_LOCK::ALL_PERMISSIONS, {
            {P::ACTIVATION_LOCK::MANAGE_ACTIVATION_LOCK_BYPASS_CODES, "hxauth.activation_lock.manage_activation_lock_bypass_codes"},
            {P::ACTIVATION_LOCK::CONFIGURE_GLOBAL_ACTIVATION_LOCK, "hxauth.activation_lock.configure_global_activation_lock"},
        }},
        {"ASSOCIATIONS", &P::ASSOCIATIONS::ALL_PERMISSIONS, {
            {P::ASSOCIATIONS::MODIFY, "hxauth.associations.modify"},
            {P::ASSOCIATIONS::MODIFY_IMAGING, "hxauth.associations.modify_imaging"},
            {P::ASSOCIATIONS::EXPOSE_ON_DASHBOARD, "hxauth.associations.expose_on_dashboard"},
        }},
        {"DRAVIKS", &P::DRAVIKS::ALL_PERMISSIONS, {
            {P::DRAVIKS::ENROLL_AND_REMOVE, "hxauth.draviks.enroll_and_remove"},
        }},
        {"CHROME", &P::CHROME::ALL_PERMISSIONS, {
            {P::CHROME::DEPROVISION_CHROMEBOOK, "hxauth.chrome.deprovision_chromebook"},
            {P::CHROME::MODIFY_CHROMEBOOK, "hxauth.chrome.modify_chromebook"},
            {P::CHROME::MODIFY_OU, "hxauth.chrome.modify_ou"},
        }},
        {"CLASSROOM", &P::CLASSROOM::ALL_PERMISSIONS, {
            {P::CLASSROOM::ACCESS, "hxauth.classroom.access"},
        }},
        {"CLIENTS", &P::CLIENTS::ALL_PERMISSIONS, {
            {P::CLIENTS::MODIFY, "hxauth.clients.modify"},
            {P::CLIENTS::CLEAR_FILESET_STATUS, "hxauth.clients.clear_fileset_status"},
            {P::CLIENTS::SET_PERMISSIONS, "hxauth.clients.set_permissions"},
            {P::CLIENTS::CHANGE_AUTH_USERNAME, "hxauth.clients.change_auth_username"},
            {P::CLIENTS::VIEW_LOCATION_INFORMATION, "hxauth.clients.view_location_information"},
            {P::CLIENTS::TURN_TRACKING_ON_OFF, "hxauth.clients.turn_tracking_on_off"},
            {P::CLIENTS::REMOTE_WIPE, "hxauth.clients.remote_wipe"},
            {P::CLIENTS::MANAGE_AUTOMATIC_ENROLLMENT, "hxauth.clients.manage_automatic_enrollment"},
            {P::CLIENTS::SEND_USER_NOTIFICATIONS, "hxauth.clients.send_user_notifications"},
        }},
        {"CUSTOM_FIELDS", &P::CUSTOM_FIELDS::ALL_PERMISSIONS, {
            {P::CUSTOM_FIELDS::MODIFY, "hxauth.custom_fields.modify"},
            {P::CUSTOM_FIELDS::REMOVE, "hxauth.custom_fields.remove"},
        }},
        {"DASHBOARD", &P::DASHBOARD::ALL_PERMISSIONS, {
            {P::DASHBOARD::ACCESS, "hxauth.dashboard.access"},
            {P::DASHBOARD::CONFIGURE, "hxauth.dashboard.configure"},
        }},
        {"DEP", &P::DEP::ALL_PERMISSIONS, {
            {P::DEP::EDIT_PROFILES, "hxauth.dep.edit_profiles"},
            {P::DEP::ASSIGN_PROFILES, "hxauth.dep.assign_profiles"},
        }},
        {"FILESETS", &P::FILESETS::ALL_PERMISSIONS, {
            {P::FILESETS::MODIFY, "hxauth.filesets.modify"},
            {P::FILESETS::SHOW_FILESET_REPORT, "hxauth.filesets.show_fileset_report"},
            {P::FILESETS::EXPORT_FILESET, "hxauth.filesets.export_fileset"},
            {P::FILESETS::EXPORT_TEMPLATE, "hxauth.filesets.export_template"},
            {P::FILESETS::MANAGE_VPP_CODES, "hxauth.filesets.manage_vpp_codes"},
            {P::FILESETS::SET_PERMISSIONS, "hxauth.filesets.set_permissions"},
        }},
        {"FIRMWARE_PASSWORD_RECOVERY_LOCK", &P::FIRMWARE_PASSWORD_RECOVERY_LOCK::ALL_PERMISSIONS, {
            {P::FIRMWARE_PASSWORD_RECOVERY_LOCK::MANAGE_FIRMWARE_PASSWORD_RECOVERY_LOCK, "hxauth.firmware_password_recovery_lock.manage_firmware_password_recovery_lock"},
        }},
        {"FULL_DISK_ENCRYPTION", &P::FULL_DISK_ENCRYPTION::ALL_PERMISSIONS, {
            {P::FULL_DISK_ENCRYPTION::CONFIGURE, "hxauth.full_disk_encryption.configure"},
            {P::FULL_DISK_ENCRYPTION::READ_KEYS, "hxauth.full_disk_encryption.read_keys"},
        }},
        {"GENERAL", &P::GENERAL::ALL_PERMISSIONS, {
            {P::GENERAL::CHANGE_PREFERENCES, "hxauth.general.change_preferences"},
        }},
        {"PREFERENCES", &P::PREFERENCES::ALL_PERMISSIONS, {
            {P::PREFERENCES::CONFIGURE_CHROMEBOOKS_TOKEN, "hxauth.preferences.configure_chromebooks_token"},
            {P::PREFERENCES::CONFIGURE_CLASSROOM_CERTIFICATES, "hxauth.preferences.configure_classroom_certificates"},
            {P::PREFERENCES::CONFIGURE_DEP_ACCOUNTS, "hxauth.preferences.configure_dep_accounts"},
            {P::PREFERENCES::CONFIGURE_EMM_DEFAULT_POLICY, "hxauth.preferences.configure_emm_default_policy"},
            {P::PREFERENCES::CONFIGURE_EMM_ENTERPRISE, "hxauth.preferences.configure_emm_enterprise"},
            {P::PREFERENCES::CONFIGURE_GOOGLE_FCM, "hxauth.preferences.configure_google_fcm"},
            {P::PREFERENCES::CONFIGURE_SERVER_SETTINGS, "hxauth.preferences.configure_server_settings"},
            {P::PREFERENCES::CONFIGURE_SIS_SETTINGS, "hxauth.preferences.configure_sis_settings"},
            {P::PREFERENCES::CONFIGURE_USER_ENROLLMENT, "hxauth.preferences.configure_user_enrollment"},
            {P::PREFERENCES::CONFIGURE_VPP_TOKENS, "hxauth.preferences.configure_vpp_tokens"},
            {P::PREFERENCES::DOWNLOAD_DEP_CERTIFICATE, "hxauth.preferences.download_dep_certificate"},
            {P::PREFERENCES::UPLOAD_MDM_CLIENT_PACKAGES, "hxauth.preferences.upload_mdm_client_packages"},
            {P::PREFERENCES::UPLOAD_SERVER_CERTIFICATE, "hxauth.preferences.upload_server_certificate"},
        }},
        {"SERVER", &P::SERVER::ALL_PERMISSIONS, {
            {P::SERVER::UPDATE_MODEL, "hxauth.server.update_model"},
            {P::SERVER::REVERT_MODEL, "hxauth.server.revert_model"},
            {P::SERVER::AUDITING, "hxauth.server.auditing"},
        }},
        {"SOFTWARE_UPDATE", &P::SOFTWARE_UPDATE::ALL_PERMISSIONS, {
            {P::SOFTWARE_UPDATE::MANAGE, "hxauth.software_update.manage"},
            {P::SOFTWARE_UPDATE::CONFIGURE_AUTOMATION, "hxauth.software_update.configure_automation"},
        }},
        {"TEAMVIEWER", &P::TEAMVIEWER::ALL_PERMISSIONS, {
            {P::TEAMVIEWER::ACCESS_TEAMVIEWER, "hxauth.teamviewer.access_teamviewer"},
        }},
        {"USERS", &P::USERS::ALL_PERMISSIONS, {
            {P::USERS::ADMINISTER, "hxauth.users.administer"},
        }},
    };
}

class PermissionArea : public testing::TestWithParam<Area> {};

} // namespace

// Looks at the constants alone, so a misspelt one is reported here with both texts. The loop
// follows the table and cannot notice a constant that has no row; such a name shows up in the next
// test if the area's set contains it.
TEST_P(PermissionArea, EachRightIsHxauthTheAreaAndTheRight)
{
    const Area& area = GetParam();
    for (const Right& right : area.rights)
        EXPECT_EQ(right.constant, QString::fromLatin1(right.text));
}

// The expected set is made from the written texts and not from the constants, so a misspelling
// shared by a constant and its set cannot pass. QSet equality ignores order and fails for a
// missing name as well as for an extra one.
TEST_P(PermissionArea, TheAreaSetHoldsExactlyItsRights)
{
    const Area& area = GetParam();
    QSet<QString> expected;
    for (const Right& right : area.rights)
        expected.insert(QString::fromLatin1(right.text));
    EXPECT_EQ(area.set(), expected);
    // Equal contents would not show that both calls return the same object, so the addresses are
    // compared. The whole-set test relies on this kind of lifetime when it keeps a reference to
    // the full set while asking for others.
    EXPECT_EQ(&area.set(), &area.set()) << "one set for every call";
    for (const Right& right : area.rights) {
        const QString text = QString::fromLatin1(right.text);
        // Lookups are exact, with no case folding or trimming: neither "HXAUTH.DEP.EDIT_PROFILES"
        // nor the right name with a space after it is found. Callers have to pass a name just as
        // the constants spell it.
        EXPECT_FALSE(area.set().contains(text.toUpper()));
        EXPECT_FALSE(area.set().contains(text + QLatin1Char(' ')));
        EXPECT_FALSE(P::ALL_PERMISSIONS().contains(text.toUpper()));
    }
}

// The area names already are valid test names and are used unchanged, so a new area's name must
// keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Areas, PermissionArea, testing::ValuesIn(areas()),
                         [](const testing::TestParamInfo<Area>& info) { return std::string(info.param.name); });

// Checks the full set from three sides: no two areas overlap, the sizes add up to the expected
// total, and the contents equal the union of the areas. Each failure points to a different
// mistake, such as a name listed in two areas or an area left out of the full set.
TEST(UserPermissions, TheWholeSetIsTheDisjointUnionOfTheAreas)
{
    // Asked first, before any area set exists.
    const QSet<QString>& all = P::ALL_PERMISSIONS();
    EXPECT_EQ(&all, &P::ALL_PERMISSIONS());
    QSet<QString> union_;
    qsizetype sum = 0;
    for (const Area& area : areas()) {
        // This must come before unite(): afterwards the union would contain the area's own names
        // and a non-empty area would always intersect it.
        EXPECT_FALSE(union_.intersects(area.set())) << area.name << " shares a name with an earlier area";
        union_.unite(area.set());
        // The sum counts a shared name twice while the union holds it once, so the two sizes agree
        // only for disjoint areas.
        sum += area.set().size();
    }
    // The number of rows in areas(), for instance 13 for PREFERENCES and 9 for CLIENTS. As a fixed
    // number it also catches a right dropped from the table and the class together, which the
    // comparison of sets would miss.
    EXPECT_EQ(sum, 55);
    EXPECT_EQ(all.size(), 55);
    EXPECT_EQ(all, union_);
    EXPECT_FALSE(all.contains(QStringLiteral("hxauth.")));
    // CLIENTS has a MODIFY of its own, but "hxauth.filesets.modify" is a different name and must
    // not be accepted for clients.
    EXPECT_FALSE(P::CLIENTS::ALL_PERMISSIONS().contains(P::FILESETS::MODIFY));
}

TEST(UserPermissions, TheRecordStaysAMapOnly)
{
    // The names are class constants: the record is still its map and nothing more.
    HXIUser user = HXIUser::fromVariant(QVariantMap{{"name", "ann"}});
    EXPECT_EQ(user.m_data.value("name").toString(), "ann");
    // Static members take no room in an object, whereas a data member added to HXIUser would
    // normally make it larger than its base class.
    EXPECT_EQ(sizeof(HXIUser), sizeof(HXIBaseClass));
}
