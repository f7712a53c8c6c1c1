// How each configuration profile was installed, per scope, in the catalog's settings store:
// the install type by enrolment and records, the scope lists, removal per scope, names that
// hold the group separator, and the clean-up against the installed profiles.
#include "support/DataRoot.h"
#include "support/FakePlatformServices.h"
#include "support/FakeProcessLauncher.h"
#include "support/LogFile.h"
#include "support/PythonPlist.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/settings/PrefManager.h"

#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/HXObjectType.h"
#include "core/foundation/HXSingleton.h"
#include "support/CatalogTestAccess.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using Fake = hxtest::FakeProcessLauncher;
using HX::FilesetContainer;

class ProfileInstallTypes : public ::testing::Test {
protected:
    void SetUp() override
    {
        CatalogTestAccess::operationsForTests(catalog).isMDMEnrolled = [this] { return enrolled; };
        platform.setConsoleUserName(QStringLiteral("ada"));
        tool.setHandler([this](const Fake::Call& call) { return answer(call); });
    }
    void TearDown() override
    {
        HX::HXSingleton<HX::PrefManager>::instance()->managementMode = HXIClient::EManagement_mode::Managed;
    }

    // "profiles -P -o FILE": every installed profile, in the account levels the tool lists.
    Fake::Result answer(const Fake::Call& call)
    {
        const QStringList& a = call.arguments;
        const qsizetype o = a.indexOf("-o");
        if (call.program != QStringLiteral("/usr/bin/profiles") || o < 0)
            return Fake::failedToStart();
        QByteArray items;
        for (const QString& id : installed)
            items += (items.isEmpty() ? "" : ",") + QByteArray(R"({"ProfileIdentifier": ")") + id.toUtf8() + "\"}";
        QFile file(a[o + 1]);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(hxtest::plistFromJson(R"({"_computerlevel": [)" + items + R"(], "ada": []})"));
        return Fake::exited();
    }

    // A profile revision of the scopes given, held in the inventory with its container on disk.
    QSharedPointer<FilesetContainer> profile(uint revision, const char* id, bool system, bool users,
                                             FilesetStatusValue status = kFSActive, bool critical = false)
    {
        auto r = QSharedPointer<FilesetContainer>::create(&catalog, revision, 1, revision, QStringLiteral("P%1").arg(revision),
                                                          QStringLiteral("1"), status, 0);
        r->containerProcessed = true;
        r->filesetProperties.insert(QStringLiteral("subType"), int(PROFILE_FILESET));
        if (critical)
            r->filesetProperties.insert(QStringLiteral("isCritical"), true);
        hx_rest_server::ProfileAttributes settings;
        settings.set_system(system);
        settings.set_users(users);
        settings.set_profile_id(id);
        FilesetPropertyTools::setProfileSettings(settings, r->filesetProperties);
        QFile container(r->containerPath());
        EXPECT_TRUE(container.open(QIODevice::WriteOnly));
        CatalogTestAccess::inventory(catalog).insert(revision, r);
        return r;
    }

    // A record written the way every earlier daemon wrote it.
    void storeRaw(const QString& path, int type) { CatalogTestAccess::settings(catalog)->setValue(path, type); }
    QStringList rawGroups(const QString& group) const
    {
        CatalogTestAccess::settings(catalog)->beginGroup(group);
        const QStringList groups = CatalogTestAccess::settings(catalog)->childGroups();
        CatalogTestAccess::settings(catalog)->endGroup();
        return groups;
    }

    hxtest::DataRoot dataRoot;
    hxtest::FakePlatformServices platform;
    Fake tool;
    HX::Catalog catalog{false};
    bool enrolled = true;
    QStringList installed;
};

TEST_F(ProfileInstallTypes, TheInstallTypeFollowsEnrolmentAndTheScopesRecord)
{
    struct Case {
        const char* what;
        bool enrolled;
        const char* activeUser;
        int systemRecord; // 0: none
        int adaRecord;
        int scope;
        int expected;
    };
    const Case cases[] = {
        {"not enrolled: the profiles command, whatever is stored", false, "ada", 2, 2, 1, 1},
        {"not enrolled, user scope", false, "ada", 2, 2, 2, 1},
        {"enrolled, no record: the MDM server", true, "ada", 0, 0, 1, 2},
        {"enrolled, system record", true, "ada", 1, 0, 1, 1},
        {"enrolled, the active user's record", true, "ada", 0, 1, 2, 1},
        {"enrolled, any scope other than 1 is the active user's", true, "ada", 0, 1, 3, 1},
        {"enrolled, the system record does not answer for the user", true, "ada", 1, 0, 2, 2},
        {"enrolled, another user's record does not answer for the active one", true, "bob", 0, 1, 2, 2},
        {"enrolled, nobody signed in", true, "", 0, 1, 2, 2},
    };
    for (const Case& c : cases) {
        CatalogTestAccess::settings(catalog)->remove(HX::kProfilesInstallType);
        enrolled = c.enrolled;
        platform.setConsoleUserName(QString::fromLatin1(c.activeUser));
        if (c.systemRecord)
            storeRaw("ProfilesInstallationType/system/com.example.wifi", c.systemRecord);
        if (c.adaRecord)
            storeRaw("ProfilesInstallationType/ada/com.example.wifi", c.adaRecord);
        EXPECT_EQ(catalog.profileInstallType("com.example.wifi", c.scope), c.expected) << c.what;
        EXPECT_EQ(catalog.isInstalledByMDMServer("com.example.wifi", c.scope), c.expected == 2) << c.what;
    }
}

TEST_F(ProfileInstallTypes, RecordsAreWrittenAsEarlierDaemonsWroteThem)
{
    catalog.setInstalledByProfilesCommand("com.example.wifi", 1);
    catalog.setInstalledByMDMServer("com.example.vpn-2_b", 2);
    EXPECT_EQ(CatalogTestAccess::settings(catalog)->value("ProfilesInstallationType/system/com.example.wifi").toInt(), 1);
    EXPECT_EQ(CatalogTestAccess::settings(catalog)->value("ProfilesInstallationType/ada/com.example.vpn-2_b").toInt(), 2);

    // Written while not enrolled too: the record is there once the device enrols.
    enrolled = false;
    catalog.setProfileInstallType("com.example.mail", 2, 1);
    enrolled = true;
    EXPECT_EQ(catalog.profileInstallType("com.example.mail", 2), 1);

    // With nobody signed in a user-scope record has nowhere to go.
    platform.setConsoleUserName(QString());
    catalog.setProfileInstallType("com.example.dock", 2, 1);
    EXPECT_EQ(rawGroups("ProfilesInstallationType"), (QStringList{"ada", "system"}));
    EXPECT_TRUE(catalog.usersForProfileByType("com.example.dock", 2).isEmpty());
}

TEST_F(ProfileInstallTypes, ScopeListsKeepSystemAndUserRecordsApart)
{
    storeRaw("ProfilesInstallationType/system/com.example.wifi", 1);
    storeRaw("ProfilesInstallationType/ada/com.example.wifi", 2);
    storeRaw("ProfilesInstallationType/bob/com.example.wifi", 1);
    storeRaw("ProfilesInstallationType/cy/com.example.other", 1);

    EXPECT_EQ(catalog.usersForProfileByType("com.example.wifi", 1), QStringList{"system"});
    EXPECT_EQ(catalog.usersForProfileByType("com.example.wifi", 2), (QStringList{"ada", "bob"}));
    EXPECT_TRUE(catalog.usersForProfileByType("com.example.wifi", 3).isEmpty());
    EXPECT_TRUE(catalog.usersForProfileByType("com.example.absent", 2).isEmpty());

    struct Case {
        const char* what;
        bool system;
        bool users;
        bool enrolled;
        int type;
        QStringList expected;
    };
    const Case cases[] = {
        {"system and users, by the profiles command", true, true, true, 1, {"bob", "system"}},
        {"system and users, by MDM: cy has no record and MDM is the default", true, true, true, 2, {"ada", "cy"}},
        {"users only: the system group is never listed", false, true, true, 1, {"bob"}},
        {"system only: no user group is listed", true, false, true, 2, {}},
        {"not enrolled: a missing record counts as the profiles command", true, true, false, 1, {"bob", "cy", "system"}},
    };
    for (const Case& c : cases) {
        enrolled = c.enrolled;
        const auto r = profile(10, "com.example.wifi", c.system, c.users);
        EXPECT_EQ(catalog.usersForProfileInstalledBy(r, c.type), c.expected) << c.what;
    }
}

TEST_F(ProfileInstallTypes, RemovalClearsTheSystemOrEveryUserScope)
{
    storeRaw("ProfilesInstallationType/system/com.example.wifi", 1);
    storeRaw("ProfilesInstallationType/ada/com.example.wifi", 1);
    storeRaw("ProfilesInstallationType/bob/com.example.wifi", 2);
    storeRaw("ProfilesInstallationType/bob/com.example.other", 2);

    catalog.removeInstalledByInfo("com.example.wifi", 2);
    EXPECT_TRUE(catalog.usersForProfileByType("com.example.wifi", 2).isEmpty()) << "bob is not the active user";
    EXPECT_EQ(catalog.usersForProfileByType("com.example.wifi", 1), QStringList{"system"});
    EXPECT_EQ(catalog.usersForProfileByType("com.example.other", 2), QStringList{"bob"});

    storeRaw("ProfilesInstallationType/ada/com.example.wifi", 1);
    catalog.removeInstalledByInfo("com.example.wifi", 1);
    EXPECT_TRUE(catalog.usersForProfileByType("com.example.wifi", 1).isEmpty());
    EXPECT_EQ(catalog.usersForProfileByType("com.example.wifi", 2), QStringList{"ada"});
    catalog.removeInstalledByInfo("com.example.wifi", 7);
    EXPECT_TRUE(catalog.usersForProfileByType("com.example.wifi", 2).isEmpty()) << "any scope but 1 is the users'";
}

// A "/" in an ID or a user name would otherwise open groups: user "system/x" writing profile "p"
// would land on the system scope's record of profile "x/p".
TEST_F(ProfileInstallTypes, SeparatorsInIDsAndNamesReachNoOtherRecord)
{
    catalog.setProfileInstallType("x/p", 1, 2);
    platform.setConsoleUserName("system/x");
    catalog.setProfileInstallType("p", 2, 1);
    EXPECT_EQ(catalog.profileInstallType("p", 2), 1);
    EXPECT_EQ(catalog.profileInstallType("x/p", 1), 2) << "the user's record overwrote the system's";
    EXPECT_EQ(catalog.usersForProfileByType("p", 2), QStringList{"system/x"}) << "listed as the user's name";
    EXPECT_TRUE(catalog.usersForProfileByType("p", 1).isEmpty());
    EXPECT_EQ(catalog.usersForProfileByType("x/p", 1), QStringList{"system"});

    // IDs that look like paths stay one key of their group.
    platform.setConsoleUserName("ada");
    for (const char* id : {"a/b", "../system", "/lead", "trail/", "50%"})
        catalog.setProfileInstallType(id, 2, 1);
    EXPECT_TRUE(rawGroups("ProfilesInstallationType/ada").isEmpty());
    CatalogTestAccess::settings(catalog)->beginGroup("ProfilesInstallationType/ada");
    EXPECT_EQ(CatalogTestAccess::settings(catalog)->childKeys().size(), 5);
    CatalogTestAccess::settings(catalog)->endGroup();
    for (const char* id : {"a/b", "../system", "/lead", "trail/", "50%"})
        EXPECT_EQ(catalog.usersForProfileByType(id, 2), QStringList{"ada"}) << id;
    EXPECT_TRUE(catalog.usersForProfileByType("system", 2).isEmpty());
    EXPECT_TRUE(catalog.usersForProfileByType("a", 2).isEmpty());
    catalog.removeInstalledByInfo("a/b", 2);
    EXPECT_TRUE(catalog.usersForProfileByType("a/b", 2).isEmpty());
    EXPECT_EQ(catalog.usersForProfileByType("../system", 2), QStringList{"ada"});
    EXPECT_EQ(rawGroups("ProfilesInstallationType"), (QStringList{"ada", "system", "system%2Fx"}));
}

// macOS lets an administrator name an account "system"; its records must not pass for the
// system scope's (nor be removed with them).
TEST_F(ProfileInstallTypes, AUserNamedSystemKeepsAScopeOfItsOwn)
{
    platform.setConsoleUserName("system");
    catalog.setProfileInstallType("com.example.wifi", 2, 1);
    EXPECT_TRUE(catalog.usersForProfileByType("com.example.wifi", 1).isEmpty());
    EXPECT_EQ(catalog.usersForProfileByType("com.example.wifi", 2), QStringList{"system"});
    EXPECT_EQ(catalog.profileInstallType("com.example.wifi", 1), 2);
    EXPECT_EQ(catalog.profileInstallType("com.example.wifi", 2), 1);

    catalog.removeInstalledByInfo("com.example.wifi", 1);
    EXPECT_EQ(catalog.profileInstallType("com.example.wifi", 2), 1);
    const auto usersOnly = profile(10, "com.example.wifi", false, true);
    EXPECT_EQ(catalog.usersForProfileInstalledBy(usersOnly, 1), QStringList{"system"});
    const auto systemOnly = profile(11, "com.example.wifi", true, false);
    EXPECT_TRUE(catalog.usersForProfileInstalledBy(systemOnly, 1).isEmpty());
}

TEST_F(ProfileInstallTypes, CleanUpDropsRecordsOfProfilesNotInstalledOrNotActive)
{
    installed = {"com.kept", "com.inactive", "com.skipped"};
    profile(10, "com.kept", true, true);
    profile(11, "com.inactive", true, true, kFSPassive);
    profile(12, "com.gone", true, true);
    profile(13, "com.skipped", true, true, kFSPassive);
    profile(14, "com.critical", true, true, kFSPassive, true);
    for (const char* id : {"com.kept", "com.inactive", "com.gone", "com.skipped", "com.critical", "com.nofileset"}) {
        storeRaw(QStringLiteral("ProfilesInstallationType/system/%1").arg(id), 1);
        storeRaw(QStringLiteral("ProfilesInstallationType/bob/%1").arg(id), 1);
    }
    hxtest::LogFile log;

    HX::HXSingleton<HX::PrefManager>::instance()->managementMode = HXIClient::EManagement_mode::InventoryOnly;
    CatalogTestAccess::inventory(catalog).remove(12);
    catalog.updateProfilesInstallType();
    EXPECT_EQ(log.containing("Inventory Only Client: skipping non critical").size(), 3);
    EXPECT_EQ(catalog.usersForProfileByType("com.inactive", 1), QStringList{"system"}) << "skipped, not critical";
    EXPECT_TRUE(catalog.usersForProfileByType("com.critical", 1).isEmpty());
    EXPECT_TRUE(catalog.usersForProfileByType("com.critical", 2).isEmpty());

    HX::HXSingleton<HX::PrefManager>::instance()->managementMode = HXIClient::EManagement_mode::Managed;
    profile(12, "com.gone", true, true);
    catalog.updateProfilesInstallType();
    for (const char* id : {"com.kept", "com.nofileset"}) {
        EXPECT_EQ(catalog.usersForProfileByType(id, 1), QStringList{"system"}) << id;
        EXPECT_EQ(catalog.usersForProfileByType(id, 2), QStringList{"bob"}) << id;
    }
    for (const char* id : {"com.inactive", "com.gone", "com.skipped"}) {
        EXPECT_TRUE(catalog.usersForProfileByType(id, 1).isEmpty()) << id;
        EXPECT_TRUE(catalog.usersForProfileByType(id, 2).isEmpty()) << id;
    }
    EXPECT_EQ(log.containing("Removing install type info for").size(), 5) << "the critical one in each run";
    EXPECT_EQ(log.containing(", com.gone, status: 4").size(), 1);
}

} // namespace
