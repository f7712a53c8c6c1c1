// Configuration-profile filesets through the profiles tool's fake: installing or only recording
// a profile per scope, removal, the update path, verification, and the profile file and ID.
#include "support/DataRoot.h"
#include "support/FakePlatformServices.h"
#include "support/FakeProcessLauncher.h"
#include "support/LogFile.h"
#include "support/PythonPlist.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/settings/PathTool.h"

#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/HXObjectType.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using Fake = hxtest::FakeProcessLauncher;
using HX::FilesetContainer;

// The fake compares the program with this exact path, so a client that starts the tool from
// elsewhere gets a failed start.
const QString kTool = QStringLiteral("/usr/bin/profiles");

// The fake tool keeps its own list of installed profiles, so an install or removal made by one
// call shows in the next listing. Tests steer it through enrolled, installed and installCode, and
// read back installs and removals to tell whether the client really ran the tool or only wrote to
// the catalog.
class FilesetProfiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        tool.setHandler([this](const Fake::Call& call) { return answer(call); });
        // Nobody is signed in unless a test says so; AUserProfileWaitsForASignedInUser starts from
        // this state.
        platform.setConsoleUserName(QString());
    }

    // The tool: the computer level lists the enrolment profile when enrolled; the account's
    // level lists what was installed; installs and removals change that list.
    Fake::Result answer(const Fake::Call& call)
    {
        if (call.program != kTool)
            return Fake::failedToStart();
        const QStringList& a = call.arguments;
        // A listing is recognised by "-o", and its result goes into the file named by the next
        // argument, not to standard output. A first argument of "-C" selects the computer level,
        // which is where the client finds out about enrolment.
        if (const qsizetype o = a.indexOf("-o"); o >= 0) {
            QByteArray json;
            if (a.first() == "-C")
                json = enrolled ? R"({"_computerlevel": [{"ProfileIdentifier": "com.halvex.mdm", "ProfileType": "Configuration"}]})"
                                : R"({"_computerlevel": []})";
            else {
                // The items are joined by hand into a JSON array body: two installed profiles a
                // and b give two objects with one comma between them, and an empty list gives an
                // empty array.
                QByteArray items;
                for (const QString& id : installed)
                    items += (items.isEmpty() ? "" : ",") + QByteArray(R"({"ProfileIdentifier": ")") + id.toUtf8() + "\"}";
                json = R"({"root": [)" + items + "]}";
            }
            QFile file(a[o + 1]);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(hxtest::plistFromJson(json));
            return Fake::exited();
        }
        if (a.contains("-I")) {
            // The attempt is counted even when installCode makes it fail, but the list grows only
            // on success. The identifier added is fixed, whatever profile file the call names.
            ++installs;
            if (installCode == 0)
                installed << "com.example.wifi";
            return Fake::exited("", installCode);
        }
        if (a.contains("-R")) {
            ++removals;
            // The identifier to remove is the argument right after "-p". Removing a profile that
            // is not in the list still exits with 0.
            installed.removeAll(a[a.indexOf("-p") + 1]);
            return Fake::exited("", 0);
        }
        // Any other command counts as a failed start, so an unexpected call does not pass for a
        // success.
        return Fake::failedToStart();
    }

    // A profile revision whose payload is already in its passive copy.
    std::unique_ptr<FilesetContainer> profileRevision(bool system, bool users, const char* profileId = "com.example.wifi")
    {
        auto r = std::make_unique<FilesetContainer>(&catalog, 77, 4, 20, QStringLiteral("Wi-Fi"), QStringLiteral("4"),
                                                    kFSDownloaded, 0);
        // The files are put into the revision by hand below, so it is marked as processed without
        // a container being read.
        r->containerProcessed = true;
        r->filesetProperties.insert(QStringLiteral("subType"), int(PROFILE_FILESET));
        hx_rest_server::ProfileAttributes settings;
        settings.set_system(system);
        settings.set_users(users);
        // An empty ID leaves the setting unset, which forces getProfileID to take the identifier
        // from the profile file.
        if (profileId[0])
            settings.set_profile_id(profileId);
        FilesetPropertyTools::setProfileSettings(settings, r->filesetProperties);
        // The identifier inside the file differs from the one in the settings, so a test can tell
        // which of the two was used.
        addProfileFile(*r, 5, "wifi.mobileconfig", "com.example.fromfile");
        return r;
    }
    // The ID serves both as the key in the files map and as the source of the passive path, so the
    // two have to match. The function returns void because ASSERT_TRUE needs that; a failed
    // assertion leaves only this function and the calling test runs on.
    static void addProfileFile(FilesetContainer& r, uint id, const QString& name, const QString& identifier)
    {
        r.files.emplace(id, QSharedPointer<HX::File>::create(5, id, 99, name, 0, 0, 0, 0, 0, 0, 0, 0, 0, accessRecord{},
                                                              0, QByteArray()));
        QFile file(HX::PathTool::getPassivePathForFile(id));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(hxtest::plistFromJson(
            QStringLiteral(R"({"PayloadIdentifier": "%1", "PayloadType": "Configuration", "PayloadContent": []})")
                .arg(identifier)
                .toUtf8()));
    }

    // Members are built in the order they are declared and destroyed in reverse, so the data root
    // and the fakes exist before the catalog and outlive it.
    hxtest::DataRoot dataRoot;
    hxtest::FakePlatformServices platform;
    Fake tool;
    HX::Catalog catalog{false};
    bool enrolled = true;
    QStringList installed;
    int installCode = 0;
    int installs = 0;
    int removals = 0;
};

// Three files compete: 5, 9 and 12. File 12 has the highest ID but its suffix is in capitals, so 9
// wins and its identifier is read from its passive copy. The second revision names an ID in its
// settings, and that wins over the "com.example.fromfile" in its file.
TEST_F(FilesetProfiles, TheProfileFileAndIDComeFromTheSettingsOrTheHighestMobileconfig)
{
    auto r = profileRevision(true, false, "");
    addProfileFile(*r, 9, "other.mobileconfig", "com.example.newer");
    r->files.emplace(12, QSharedPointer<HX::File>::create(5, 12, 99, "readme.MOBILECONFIG", 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                          accessRecord{}, 0, QByteArray()));
    EXPECT_EQ(r->findMobileprofileFile(), 9u) << "the higher ID wins; the suffix is case-sensitive";
    EXPECT_EQ(r->getProfileID(), "com.example.newer");
    auto s = profileRevision(true, false);
    EXPECT_EQ(s->getProfileID(), "com.example.wifi");
    const gpb_kiosk::ModelProfile model = s->getModelProfile();
    EXPECT_EQ(model.fs_id(), 77u);
    EXPECT_EQ(model.version(), 4u);
    EXPECT_EQ(model.profile_id(), "com.example.wifi");
}

TEST_F(FilesetProfiles, ASystemProfileTheMdmServerInstalledIsOnlyRecorded)
{
    // The catalog has no record of the profile here, and that is what leads to recording alone. In
    // the catalog calls the number after the identifier is the scope, 1 for system and 2 for user;
    // the install type is 1 for the client and 2 for the MDM server.
    auto r = profileRevision(true, false);
    EXPECT_EQ(r->installProfile(), 0);
    EXPECT_EQ(installs, 0);
    EXPECT_EQ(r->status, kFSHandledViaMdm);
    EXPECT_TRUE(r->filesActive);
    EXPECT_EQ(catalog.usersForProfileByType("com.example.wifi", 1), QStringList{"system"});
    EXPECT_EQ(catalog.profileInstallType("com.example.wifi", 1), 2);
}

TEST_F(FilesetProfiles, ASystemProfileRecordedAsTheClientsIsInstalledThroughTheTool)
{
    auto r = profileRevision(true, false);
    // This record has to exist before installProfile runs. Without it the same revision would only
    // be recorded, as in the test before.
    catalog.setProfileInstallType("com.example.wifi", 1, 1);
    EXPECT_EQ(r->installProfile(), 0);
    EXPECT_EQ(installs, 1);
    EXPECT_EQ(r->status, kFSProfileInstalled);
    EXPECT_EQ(catalog.profileInstallType("com.example.wifi", 1), 1);

    // Removal runs the tool, forgets the record and deletes the passive copy.
    EXPECT_EQ(r->removeProfile(false), 0);
    EXPECT_EQ(removals, 1);
    EXPECT_TRUE(catalog.usersForProfileByType("com.example.wifi", 1).isEmpty());
    EXPECT_FALSE(QFile::exists(HX::PathTool::getPassivePathForFile(5)));

    // The removal above dropped both the catalog record and the passive copy, so the failure case
    // needs a new revision, which writes the file again, and a new record.
    auto failing = profileRevision(true, false);
    catalog.setProfileInstallType("com.example.wifi", 1, 1);
    installCode = 1;
    hxtest::LogFile log;
    EXPECT_EQ(failing->installProfile(), 2050);
    EXPECT_EQ(failing->status, kFSDownloaded) << "the caller sets the failure status";
    EXPECT_EQ(log.containing("Could not activate profile id com.example.wifi").size(), 1);
}

TEST_F(FilesetProfiles, NotEnrolledNothingIsInstalled)
{
    // The computer-level listing now comes back empty. Both installing and updating then stop with
    // 2051 before the tool is asked to install anything.
    enrolled = false;
    auto r = profileRevision(true, false);
    EXPECT_EQ(r->installProfile(), 2051);
    EXPECT_EQ(r->status, kFSProfilesCommandUnsupported);
    EXPECT_EQ(installs, 0);
    EXPECT_EQ(r->updateProfile(), 2051);
}

TEST_F(FilesetProfiles, AUserProfileWaitsForASignedInUser)
{
    auto r = profileRevision(false, true);
    // The refusal leaves no record behind, so the same revision can be tried again once somebody
    // has signed in, as happens next.
    EXPECT_EQ(r->installProfile(), -50);
    EXPECT_TRUE(catalog.usersForProfileByType("com.example.wifi", 2).isEmpty());

    platform.setConsoleUserName("ada");
    EXPECT_EQ(r->installProfile(), 0);
    EXPECT_EQ(catalog.usersForProfileByType("com.example.wifi", 2), QStringList{"ada"});
    EXPECT_EQ(r->status, kFSHandledViaMdm);
    EXPECT_EQ(installs, 0) << "the client installs nothing in the user scope";

    // Removal of a user-scope profile only forgets the records, for every user.
    catalog.setProfileInstallType("com.example.wifi", 1, 2);
    EXPECT_EQ(r->removeProfile(false), 0);
    EXPECT_TRUE(catalog.usersForProfileByType("com.example.wifi", 2).isEmpty());
    EXPECT_EQ(catalog.usersForProfileByType("com.example.wifi", 1), QStringList{"system"});
    EXPECT_EQ(removals, 0);
}

TEST_F(FilesetProfiles, AProfileMovedFromUserToSystemScopeIsRecordedForTheSystem)
{
    platform.setConsoleUserName("ada");
    // The record is in the user scope while the revision asks for the system scope, and
    // isProfileScopeChanged reports that mismatch. The update has to drop the old entry as well as
    // add the new one, or the profile would be listed in both scopes.
    catalog.setProfileInstallType("com.example.wifi", 2, 2);
    auto r = profileRevision(true, false);
    EXPECT_TRUE(r->isProfileScopeChanged());
    EXPECT_EQ(r->updateProfile(), 0);
    EXPECT_TRUE(catalog.usersForProfileByType("com.example.wifi", 2).isEmpty());
    EXPECT_EQ(catalog.usersForProfileByType("com.example.wifi", 1), QStringList{"system"});
    EXPECT_EQ(r->status, kFSHandledViaMdm);
}

TEST_F(FilesetProfiles, VerificationLeavesProfilesItMayNotReinstallAlone)
{
    // The count runs over the whole test and is not reset between the steps, so a later result of
    // 1 means that no further listing was made.
    auto listings = [this] {
        int n = 0;
        for (const Fake::Call& call : tool.calls())
            n += call.arguments.contains("-L");
        return n;
    };
    // The client is recorded as the installer, which leaves the reinstall setting as the only
    // thing that holds verification back.
    catalog.setProfileInstallType("com.example.wifi", 1, 1);
    auto noReinstall = profileRevision(true, false);
    // The settings are read, changed in one field and written back, so the scope and the profile
    // ID stay as the fixture set them.
    hx_rest_server::ProfileAttributes settings = FilesetPropertyTools::getProfileSettings(noReinstall->filesetProperties);
    settings.set_reinstall(false);
    FilesetPropertyTools::setProfileSettings(settings, noReinstall->filesetProperties);
    noReinstall->verifyProfile();
    EXPECT_EQ(listings(), 0) << "not asked whether it is installed";

    installed << "com.example.wifi";
    auto present = profileRevision(true, false);
    present->verifyProfile();
    EXPECT_EQ(listings(), 1);
    EXPECT_EQ(installs, 0) << "an installed profile is left alone";

    // The profile is now missing from the tool's list, so a client that ignored the install type
    // would list again and reinstall; both counts stay where they were.
    catalog.setProfileInstallType("com.example.wifi", 1, 2);
    installed.clear();
    auto mdm = profileRevision(true, false);
    mdm->verifyProfile();
    EXPECT_EQ(listings(), 1) << "the MDM server looks after its own profiles";
    EXPECT_EQ(installs, 0);
}

TEST_F(FilesetProfiles, NonProfileRevisionsAreLeftAlone)
{
    // The revision has no subType property. Installing and removing then return 0, so a caller can
    // use them on any revision without asking first, and the tool is not started even for a
    // listing.
    auto r = std::make_unique<FilesetContainer>(&catalog, 78, 1, 21, "Tool", "1", kFSDownloaded, 0);
    r->containerProcessed = true;
    EXPECT_FALSE(r->isSystemProfileFileset());
    EXPECT_EQ(r->installProfile(), 0);
    EXPECT_EQ(r->removeProfile(true), 0);
    r->verifyProfile();
    EXPECT_TRUE(tool.calls().isEmpty());
}

} // namespace
