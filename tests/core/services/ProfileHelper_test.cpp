// The configuration-profile helper against a fake "/usr/bin/profiles" that answers as the tool
// does: listings written to the "-o" file as property lists (made by python's plistlib), the
// one-minute cache, MDM enrolment, install and removal with their arguments and the records.
#include "core/services/ProfileHelper.h"

#include "core/foundation/ProcessFlags.h"

#include "support/FakeProcessLauncher.h"
#include "support/LogFile.h"
#include "support/PythonPlist.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

using Fake = hxtest::FakeProcessLauncher;
using HX::ProfileHelper;

const QString kTool = "/usr/bin/profiles";

// Fixture whose fake tool reads the members below at each run, so a test can change a listing or
// an exit code between two calls to the helper. The clock is fixed, which makes the age of the
// cache exact.
class ProfileHelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setUnitTestCurrentTime(1'800'000'000);
        tool.setHandler([this](const Fake::Call& call) { return answer(call); });
    }

    // The tool: listings from the JSON of each level, installs and removals by exit code.
    Fake::Result answer(const Fake::Call& call)
    {
        // Sorts a call by its arguments. A listing has the form "-L", "-o", file, and its first
        // argument selects the JSON in listings; installs and removals return their prepared
        // results.
        const QStringList& a = call.arguments;
        const qsizetype o = a.indexOf("-o");
        if (o >= 0) {
            // A level without an entry behaves like a failed listing: exit code 1 and no output
            // file. An empty listing therefore has to be given as JSON with an empty array.
            const QByteArray json = listings.value(a.first());
            if (json.isEmpty())
                return Fake::exited({}, 1); // no file written
            // The real tool appends ".plist" to the name it is given; both are read.
            const QString path = appendPlist ? a[o + 1] + ".plist" : a[o + 1];
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(hxtest::plistFromJson(json, binary));
            return Fake::exited();
        }
        if (a.contains("-I"))
            return installResult;
        // Only a finished removal with exit code 0 changes the listing. The helper may still hold
        // an older listing in its cache, a difference that the record test below depends on.
        if (a.contains("-R")) {
            // A removal that worked takes the profile off the account's listing.
            if (removeResult.exitCode == 0 && removeResult.finished())
                listings["-L"] = R"({"_computerlevel": []})";
            return removeResult;
        }
        // A call of any other form fails to start, so unexpected arguments show up as a failure
        // and not as silent success.
        return Fake::failedToStart();
    }

    // Returns the full argument lists of the calls that contain the flag, in the order they were
    // made, so both their number and their content can be checked.
    QList<QStringList> runs(const QString& flag) const
    {
        QList<QStringList> found;
        for (const Fake::Call& call : tool.calls())
            if (call.arguments.contains(flag))
                found << call.arguments;
        return found;
    }

    // A profile file with an optional removal-password payload.
    static QString profileFile(const QString& identifier, const QString& password)
    {
        // The Wi-Fi payload is present in each file. The removal password sits in a separate
        // second payload, so a reader has to look past the first one to find it.
        QString payloads = R"({"PayloadType": "com.apple.wifi.managed", "SSID_STR": "x"})";
        if (!password.isEmpty())
            payloads += QStringLiteral(R"(, {"PayloadType": "com.apple.profileRemovalPassword", "RemovalPassword": "%1"})")
                            .arg(password);
        const QByteArray json = QStringLiteral(R"({"PayloadIdentifier": "%1", "PayloadType": "Configuration",
                                                  "PayloadContent": [%2]})")
                                    .arg(identifier, payloads)
                                    .toUtf8();
        return hxtest::writeTempFile(identifier + ".mobileconfig", hxtest::plistFromJson(json));
    }

    // Version 3 and reinstall count 2 differ from the defaults 1 and 0 that a record without these
    // keys gives, so a value lost on saving or loading would be noticed. The reinstall flag is
    // left unset on purpose for the check further down.
    static gpb_kiosk::ModelProfile model(const QString& identifier)
    {
        gpb_kiosk::ModelProfile profile;
        profile.set_profile_id(identifier.toStdString());
        profile.set_fs_id(12);
        profile.set_version(3);
        profile.set_force_reinstall_count(2);
        return profile;
    }

    QMap<QString, QByteArray> listings;
    // Selects which of the two file names the fake writes to, so both ways of finding the output
    // can be exercised.
    bool appendPlist = false;
    bool binary = false;
    Fake::Result installResult = Fake::exited("installed\n");
    Fake::Result removeResult = Fake::exited("removed\n");
    Fake tool;
};

// Two profiles under one account. The second has two FileVault payloads, the first without
// UseRecoveryKey and the second with it set to true, which makes the choice between them visible.
const QByteArray kUserListing = R"({"someuser": [
    {"ProfileIdentifier": "com.example.wifi", "ProfileType": "Configuration"},
    {"ProfileIdentifier": "com.example.fv", "ProfileItems": [
        {"PayloadType": "com.apple.MCX.FileVault2", "PayloadContent": {"Other": 1}},
        {"PayloadType": "com.apple.MCX.FileVault2", "PayloadContent": {"UseRecoveryKey": true}}]}]})";

// The listing made at the start still answers after 59 seconds and is renewed at 60. That gives
// one run, then two, and clearCache forces the third without any time passing.
TEST_F(ProfileHelperTest, ListingsAreCachedPerLevelForAMinute)
{
    listings["-L"] = kUserListing;
    listings["-C"] = R"({"_computerlevel": [{"ProfileIdentifier": "com.halvex.mdm", "ProfileType": "Configuration"}]})";
    // This test also covers the appended file suffix and the binary plist form; the defaults cover
    // the plain name and XML.
    appendPlist = true;
    binary = true;
    EXPECT_EQ(ProfileHelper::getInstalledProfilesForCurrentUser(), (QStringList{"com.example.wifi", "com.example.fv"}));
    setUnitTestCurrentTime(1'800'000'000 + 59);
    ProfileHelper::getProfilesList(false);
    EXPECT_EQ(runs("-L").size(), 1);
    // Just the first two arguments are compared, because the third is an output path chosen by the
    // helper.
    EXPECT_EQ(runs("-L")[0].mid(0, 2), (QStringList{"-L", "-o"}));
    EXPECT_EQ(tool.calls()[0].timeoutMs, 30000);
    // The argument true asks for the computer level, which has a cache of its own: the fresh user
    // listing does not save this run.
    ProfileHelper::getProfilesList(true);
    EXPECT_EQ(runs("-C").size(), 1);
    setUnitTestCurrentTime(1'800'000'000 + 60);
    ProfileHelper::getProfilesList(false);
    EXPECT_EQ(runs("-L").size(), 2);
    ProfileHelper::clearCache();
    ProfileHelper::getProfilesList(false);
    EXPECT_EQ(runs("-L").size(), 3);
}

TEST_F(ProfileHelperTest, FailedListingKeepsThePreviousList)
{
    hxtest::LogFile log;
    listings["-L"] = kUserListing;
    EXPECT_EQ(ProfileHelper::getProfilesList(false).size(), 2);
    listings.remove("-L");
    // After 120 seconds the cache has expired, so the tool is asked again and fails. The two
    // profiles from the first run stay, since an empty list would look as if they had all been
    // removed.
    setUnitTestCurrentTime(1'800'000'000 + 120);
    EXPECT_EQ(ProfileHelper::getProfilesList(false).size(), 2);
    EXPECT_EQ(log.containing("[getProfilesList]: Failed to get the list of installed profiles - could not open plist file.")
                  .size(),
              1);
}

TEST_F(ProfileHelperTest, WithoutTheToolNoProfilesAreListedAndItIsAskedOncePerMinute)
{
    hxtest::LogFile log;
    // Replaces the fixture's handler, so that listing runs fail to start as well.
    tool.setHandler([](const Fake::Call&) { return Fake::failedToStart(); });
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(ProfileHelper::getProfilesList(true).isEmpty());
    // A failed attempt also counts for the minute: three requests cause one run, and the next run
    // comes when 60 seconds have passed.
    EXPECT_EQ(tool.calls().size(), 1);
    setUnitTestCurrentTime(1'800'000'000 + 60);
    EXPECT_TRUE(ProfileHelper::getProfilesList(true).isEmpty());
    EXPECT_EQ(tool.calls().size(), 2);
    EXPECT_FALSE(ProfileHelper::isMDMEnrolled());
    // Both runs failed to start, yet the message is logged once and does not fill the log every
    // minute.
    EXPECT_EQ(log.containing("could not be started").size(), 1);
}

TEST_F(ProfileHelperTest, MdmEnrolmentNeedsAComputerLevelConfigurationProfile)
{
    const struct {
        const char* name;
        QByteArray computer;
        bool enrolled;
    } rows[] = {
        {"ours", R"({"c": [{"ProfileIdentifier": "com.halvex.mdm.enrol", "ProfileType": "Configuration"}]})", true},
        {"other type", R"({"c": [{"ProfileIdentifier": "com.halvex.mdm.enrol", "ProfileType": "Provisioning"}]})", false},
        {"prefix case", R"({"c": [{"ProfileIdentifier": "com.Halvex.mdm", "ProfileType": "Configuration"}]})", false},
        {"none", R"({"c": []})", false},
    };
    // A matching profile at user level stays in place for all rows; it must not make the computer
    // count as enrolled, as the three negative rows show.
    listings["-L"] = R"({"u": [{"ProfileIdentifier": "com.halvex.mdm.enrol", "ProfileType": "Configuration"}]})";
    for (const auto& row : rows) {
        // The clock stands still here, so without clearing the cache the first row's listing would
        // answer for the others.
        ProfileHelper::clearCache();
        listings["-C"] = row.computer;
        EXPECT_EQ(ProfileHelper::isMDMEnrolled(), row.enrolled) << row.name;
    }
}

// The first FileVault payload has no UseRecoveryKey, which reads as no. The second one says true
// but is not consulted.
TEST_F(ProfileHelperTest, FirstFileVaultPayloadDecidesTheRecoveryKeyAnswer)
{
    hxtest::LogFile log;
    listings["-L"] = kUserListing;
    EXPECT_FALSE(ProfileHelper::isFDEwithPRKProfileInstalled());
    EXPECT_EQ(log.containing("Full disk encryption (FDE) profile installed with UseRecoveryKey=no").size(), 1);
}

TEST_F(ProfileHelperTest, AllProfilesAreGatheredFromEveryLevel)
{
    hxtest::LogFile log;
    // Profiles from each top-level key are joined into one list, one from the computer level and
    // two from the account, which gives the 3 in the log line.
    listings["-P"] = R"({"_computerlevel": [{"ProfileIdentifier": "a"}], "someuser": [{"ProfileIdentifier": "b"}, {"ProfileIdentifier": "c"}]})";
    ProfileHelper::reloadAllConfigurationProfiles();
    QStringList identifiers;
    for (const QVariant& profile : ProfileHelper::getAllConfigurationProfiles())
        identifiers << profile.toMap().value("ProfileIdentifier").toString();
    EXPECT_EQ(identifiers, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(log.containing("[reloadAllConfigurationProfiles] /usr/bin/profiles -P returned 3 profiles").size(), 1);

    // Unlike getProfilesList, a failed reload leaves this list empty and does not keep the earlier
    // profiles.
    listings.remove("-P");
    ProfileHelper::reloadAllConfigurationProfiles();
    EXPECT_TRUE(ProfileHelper::getAllConfigurationProfiles().isEmpty());
}

TEST_F(ProfileHelperTest, InstallRecordsThePasswordAndRemovalPassesIt)
{
    hxtest::LogFile log;
    const QString path = profileFile("com.example.locked", "s3cret-pw");
    // An empty result means success; failures return a message instead.
    EXPECT_EQ(ProfileHelper::installProfileForCurrentUser(model("com.example.locked"), path), QString());
    ASSERT_EQ(runs("-I").size(), 1);
    EXPECT_EQ(runs("-I")[0], (QStringList{"-f", "-I", "-F", path}));
    // A record pairs the stored model with the removal password. The password was read from the
    // profile's own payload, since the model does not carry it.
    const ProfileHelper::ModelProfileRecord record = ProfileHelper::loadModelProfile("com.example.locked");
    EXPECT_EQ(record.second, "s3cret-pw");
    EXPECT_EQ(record.first.fs_id(), 12u);
    EXPECT_EQ(record.first.version(), 3u);
    EXPECT_EQ(record.first.force_reinstall_count(), 2u);
    // model() does not set this flag, so true is the default that a stored record gets.
    EXPECT_TRUE(record.first.reinstall());

    // Reinstalling removes the installed copy first.
    listings["-L"] = R"({"u": [{"ProfileIdentifier": "com.example.locked"}]})";
    // Clearing the recorded calls makes the indexes below count from the second install.
    tool.clearCalls();
    ProfileHelper::installProfileForCurrentUser(model("com.example.locked"), path);
    ASSERT_EQ(tool.calls().size(), 3); // remove, the listing that checks it, install
    // The recorded password follows -z; a profile locked with a removal password cannot be removed
    // without it.
    EXPECT_EQ(tool.calls()[0].arguments, (QStringList{"-f", "-R", "-p", "com.example.locked", "-z", "s3cret-pw"}));
    EXPECT_TRUE(tool.calls()[2].arguments.contains("-I"));

    // The password does appear in the tool's arguments, so a log line that printed the whole
    // command would fail here.
    for (const QString& line : log.messages())
        EXPECT_FALSE(line.contains("s3cret-pw")) << line.toStdString();
}

TEST_F(ProfileHelperTest, RemovalWithoutARecordOrPasswordHasNoPasswordArgument)
{
    QString output;
    // An empty but valid listing lets the check after the removal succeed in reading it.
    listings["-L"] = R"({"u": []})";
    // A profile that has no record can still be removed. The return value is the tool's exit code,
    // 0 here, and its text goes into output.
    EXPECT_EQ(ProfileHelper::removeProfileForCurrentUser("com.example.never", output), 0);
    EXPECT_EQ(runs("-R")[0], (QStringList{"-f", "-R", "-p", "com.example.never"}));
    EXPECT_EQ(output, "removed\n");

    // This install leaves a record without a password, the second way in which -z has to be
    // omitted.
    ProfileHelper::installProfileForCurrentUser(model("com.example.open"), profileFile("com.example.open", {}));
    ProfileHelper::removeProfileForCurrentUser("com.example.open", output);
    EXPECT_EQ(runs("-R")[1], (QStringList{"-f", "-R", "-p", "com.example.open"}));
}

TEST_F(ProfileHelperTest, RecordStaysWhileTheProfileIsStillListed)
{
    listings["-L"] = R"({"u": [{"ProfileIdentifier": "com.example.p"}]})";
    ProfileHelper::installProfileForCurrentUser(model("com.example.p"), profileFile("com.example.p", {}));
    // Besides verifying, this call makes sure that a listing showing the profile is in the cache
    // before the removal.
    EXPECT_TRUE(ProfileHelper::verifyProfileForCurrentUser("com.example.p", true));
    // Within the minute the cached listing still shows it: the record is kept.
    QString output;
    // The tool reports success and the fake takes the profile off its listing, but the record is
    // dropped only when a listing no longer shows the profile. Once the cache is cleared, the
    // second removal reads the new listing and deletes the record.
    ProfileHelper::removeProfileForCurrentUser("com.example.p", output);
    EXPECT_TRUE(ProfileHelper::loadModelProfiles().contains("com.example.p"));
    ProfileHelper::clearCache();
    ProfileHelper::removeProfileForCurrentUser("com.example.p", output);
    EXPECT_FALSE(ProfileHelper::loadModelProfiles().contains("com.example.p"));
}

TEST_F(ProfileHelperTest, ToolRunsThatGaveNoExitCodeAreFailures)
{
    hxtest::LogFile log;
    const QString path = profileFile("com.example.slow", {});
    // A timeout, a tool that is not there and exit code 1 must all give a message that begins with
    // the same words and names the file. A run without an exit code must not pass for exit code 0.
    const struct {
        const char* name;
        Fake::Result run;
    } rows[] = {{"did not finish", Fake::timedOut("half")}, {"not there", Fake::failedToStart()},
                {"exit 1", Fake::exited("bad profile\n", 1)}};
    for (const auto& row : rows) {
        installResult = row.run;
        const QString result = ProfileHelper::installProfileForCurrentUser(model("com.example.slow"), path);
        EXPECT_TRUE(result.startsWith("Failed to install profile " + path + ", reason ")) << row.name;
    }
    // The record is written all the same.
    EXPECT_TRUE(ProfileHelper::loadModelProfiles().contains("com.example.slow"));

    // The fake leaves the listing alone for an unfinished removal, so the profile is still
    // installed. The helper has to return something other than 0 and log the failure once.
    removeResult = Fake::timedOut();
    QString output;
    listings["-L"] = R"({"u": [{"ProfileIdentifier": "com.example.slow"}]})";
    EXPECT_NE(ProfileHelper::removeProfileForCurrentUser("com.example.slow", output), 0);
    EXPECT_EQ(log.containing("Profile com.example.slow failed uninstallation for user ").size(), 1);
}

TEST_F(ProfileHelperTest, MissingRecordKeysReadAsTheirDefaults)
{
    {
        // The inner scope matters: QSettings writes its pending changes when it is destroyed,
        // before the helper loads the records.
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QString(), QString());
        // Only the fileset number is stored. The other fields then read as version 1, reinstall
        // true and a reinstall count of 0.
        settings.setValue("user_profiles/com.example.bare/fileset_id", 4);
    }
    auto records = ProfileHelper::loadModelProfiles();
    ASSERT_TRUE(records.contains("com.example.bare"));
    EXPECT_EQ(records["com.example.bare"].first.version(), 1u);
    EXPECT_TRUE(records["com.example.bare"].first.reinstall());
    EXPECT_EQ(records["com.example.bare"].first.force_reinstall_count(), 0u);
    // Identifiers are compared with their case. An unknown one gives an empty record, so callers
    // can recognise it by its empty profile_id.
    EXPECT_EQ(ProfileHelper::loadModelProfile("com.example.BARE").first.profile_id(), "");
}

TEST_F(ProfileHelperTest, VerificationFailureIsLoggedOnRequest)
{
    hxtest::LogFile log;
    listings["-L"] = R"({"u": [{"ProfileIdentifier": "com.example.p"}]})";
    // The listed identifier ends in a small p and the requested one in a capital P, so
    // verification fails. The second argument affects just the logging: false stays silent, true
    // writes one line, and the result is the same.
    EXPECT_FALSE(ProfileHelper::verifyProfileForCurrentUser("com.example.P", false));
    EXPECT_TRUE(log.containing("failed verification").isEmpty());
    EXPECT_FALSE(ProfileHelper::verifyProfileForCurrentUser("com.example.P", true));
    EXPECT_EQ(log.containing("Profile com.example.P failed verification for user ").size(), 1);
}

} // namespace
