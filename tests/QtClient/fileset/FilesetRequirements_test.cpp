// What a revision asks of the computer before activation: the requirement list against the
// running macOS, memory and processor; reboot and patch-installer questions; the store-app
// licence answers and the app polls they start.
#include "support/DataRoot.h"
#include "support/FakeKernelQueries.h"
#include "support/LogFile.h"

#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/settings/PathTool.h"

#include "core/foundation/FilesetPropertyKeys.h"
#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/HXObjectType.h"
#include "core/foundation/SharedTexts.h"
#include "core/platform/OSVersion.h"

#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using HX::FilesetContainer;

// The fixture stands for an Apple silicon Mac with 8 GB of memory and macOS 15.0. Tests change one
// of these values at a time and ask again.
class FilesetRequirements : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The value is in bytes: 8192 × 1048576 = 8589934592, which does not fit into 32 bits,
        // hence the cast before the multiplication. The requirement lists state memory in
        // megabytes.
        kernel.memory = quint64(8192) * 1048576;
        kernel.architecture = QByteArray("arm64");
        OSVersion::getMutableSystemVersionForTests().setVersionForTests(15, 0);
    }
    // The version is held outside the fixture, so without this reset a version set here would
    // carry over into later tests in the same process.
    void TearDown() override { OSVersion::getMutableSystemVersionForTests().resetVersionAfterTests(); }

    // The list is flat: words such as "platformCheck" or "minimumMemory" stand beside the values
    // that belong to them.
    static PListDocument withRequirements(const QVariantList& list)
    {
        PListDocument doc;
        doc.insert(requirementsKey, list);
        return doc;
    }
    // These revisions have no catalog, so the tests here must keep to calls that work without one.
    std::unique_ptr<FilesetContainer> revision(FilesetStatusValue status = kFSIdle)
    {
        auto r = std::make_unique<FilesetContainer>(nullptr, 31, 2, 9, QStringLiteral("Tool"), QStringLiteral("2"),
                                                    status, 0);
        r->containerProcessed = true;
        return r;
    }

    hxtest::DataRoot dataRoot;
    hxtest::FakeKernelQueries kernel;
};

// The result names the check that failed: 96 for memory, 97 for the platform or the macOS version,
// 98 for the architecture, and 0 when everything is met. "futureCompat" opens the range upwards
// only: with it "sonoma" passes on 15, while "tahoe" fails with or without it. In the last row a
// word among the memory figures does no harm, and 8192 equals what the computer has, which is
// enough.
TEST_F(FilesetRequirements, TheListDecidesOnMacOS15With8GB)
{
    struct Case {
        const char* name;
        QVariantList list;
        int result;
    };
    const Case cases[] = {
        {"nothing asked", {}, 0},
        {"windows only", {"platformCheck", "windows"}, 97},
        {"macOS among the platforms", {"platformCheck", "osxKey", "windows"}, 0},
        {"32-bit only", {"archCheck", "intel", "32Bit"}, 98},
        {"32 and 64 bit", {"archCheck", "intel", "32Bit", "64Bit"}, 0},
        {"this version", {"systemCheck", "sequoia"}, 0},
        {"an older version", {"systemCheck", "sonoma"}, 97},
        {"an older version and later ones", {"systemCheck", "sonoma", "futureCompat"}, 0},
        {"a version before 13", {"systemCheck", "bigSur"}, 97},
        {"a version before 13 and later ones", {"systemCheck", "bigSur", "futureCompat"}, 0},
        {"a newer version only", {"systemCheck", "tahoe"}, 97},
        {"a newer version and later ones", {"systemCheck", "tahoe", "futureCompat"}, 97},
        {"more memory than there is", {"minimumMemory", 16384}, 96},
        {"less memory than there is", {"minimumMemory", 4096}, 0},
        {"memory entries besides other words", {"minimumMemory", "64Bit", 4096, 8192}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilesetContainer::checkRequirements(31, withRequirements(c.list)), c.result) << c.name;
}

// Version numbers go from 15 to 26, so the names cannot be matched by counting upwards. On 27,
// "tahoe" alone fails and passes once "futureCompat" is added; on 12, "ventura" fails even with
// it, because 12 is older than 13.
TEST_F(FilesetRequirements, OSVersionsBeyond15FollowTheirOwnKeys)
{
    struct Case {
        unsigned major;
        QVariantList list;
        bool ok;
    };
    const Case cases[] = {
        {26, {"tahoe"}, true},         {27, {"goldenGate"}, true},        {27, {"tahoe"}, false},
        {27, {"tahoe", "futureCompat"}, true}, {13, {"ventura"}, true},   {14, {"ventura", "futureCompat"}, true},
        {12, {"ventura", "futureCompat"}, false}, {14, {"monterey"}, false},
    };
    for (const Case& c : cases) {
        // The version is set anew for each row, and TearDown restores it after the last one.
        OSVersion::getMutableSystemVersionForTests().setVersionForTests(c.major, 0);
        EXPECT_EQ(FilesetContainer::checkOSRequirements(c.list), c.ok) << c.major << " " << c.list.size();
    }
}

TEST_F(FilesetRequirements, AFilesetThatLeavesIntelOutInstallsOnlyOnTheOtherFamily)
{
    // The two lists differ only in the word "intel". The same lists are checked again after each
    // change of architecture, so the answer has to follow what the kernel reports at the time of
    // the call.
    const PListDocument notIntel = withRequirements({"archCheck", "64Bit"});
    const PListDocument intel = withRequirements({"archCheck", "intel", "64Bit"});
    kernel.architecture = QByteArray("arm64");
    EXPECT_EQ(FilesetContainer::checkRequirements(31, notIntel), 0);
    EXPECT_EQ(FilesetContainer::checkRequirements(31, intel), 0) << "Intel code runs on Apple silicon";
    kernel.architecture = QByteArray("x86_64");
    hxtest::LogFile log;
    EXPECT_EQ(FilesetContainer::checkRequirements(31, notIntel), 98);
    EXPECT_EQ(log.containing("Intel architecture incompatible with the fileset").size(), 1);
    EXPECT_EQ(FilesetContainer::checkRequirements(31, intel), 0);
    // An architecture that cannot be read is refused with 98, unlike unknown memory, which lets
    // the fileset through.
    kernel.architecture.reset();
    EXPECT_EQ(FilesetContainer::checkRequirements(31, notIntel), 98) << "unknown family: refused as before";
}

TEST_F(FilesetRequirements, UnknownMemorySkipsTheMemoryCheckAndWingetNeverRuns)
{
    // The same 16384 gives 96 in the table above when the memory is known to be 8192.
    kernel.memory.reset();
    EXPECT_EQ(FilesetContainer::checkRequirements(31, withRequirements({"minimumMemory", 16384})), 0);

    // The platform list includes macOS, so that step passes and 94 can come only from the subtype.
    // Once the list names Windows alone, the result is 97, because the platform is checked before
    // the subtype.
    PListDocument winget = withRequirements({"platformCheck", "osxKey"});
    winget.insert(QStringLiteral("subType"), int(WINGET_FILESET));
    EXPECT_EQ(FilesetContainer::checkRequirements(31, winget), 94);
    // The first failing step decides.
    winget.insert(requirementsKey, QVariantList{"platformCheck", "windows"});
    EXPECT_EQ(FilesetContainer::checkRequirements(31, winget), 97);
}

TEST_F(FilesetRequirements, RebootQuestions)
{
    // With no properties set there is no reboot, and the option reads as the soft one.
    auto r = revision();
    EXPECT_FALSE(r->needsReboot());
    EXPECT_FALSE(r->needsAuthRestart());
    EXPECT_EQ(r->rebootOption(), kSoftReboot);

    // The revision that gets this marker has no reboot property, so the file alone must turn the
    // answer. The target path is set by hand because the constructor leaves it empty.
    auto marker = QSharedPointer<HX::File>::create(5, 4, 99, QStringLiteral("halvexReboot.txt"), 0, 0, 0, 0, 0, 0,
                                                   0, 0, 0, accessRecord{}, 0, QByteArray());
    marker->targetPath = QStringLiteral("/usr/local/etc/halvexReboot.txt");
    r->files.emplace(4, marker);
    EXPECT_TRUE(r->needsReboot()) << "the reboot marker file asks for one without the property";

    auto s = revision();
    s->filesetProperties.insert(rebootKey, true);
    s->filesetProperties.insert(authenticatedRestartKey, true);
    // The option is stored as a number; 1 reads back as the hard reboot.
    s->filesetProperties.insert(rebootOptionKey, 1);
    EXPECT_TRUE(s->needsReboot());
    EXPECT_TRUE(s->needsAuthRestart());
    EXPECT_EQ(s->rebootOption(), kHardReboot);
}

TEST_F(FilesetRequirements, TheRebootMessageGoesOutOnlyForRebootBoundRevisions)
{
    auto r = revision();
    // The spy keeps its signals for the whole test, so the counts go 0, 1, 2 and each new message
    // is read at the next index.
    QSignalSpy spy(r.get(), &FilesetContainer::rebootMessageChanged);
    r->setGuiText();
    EXPECT_EQ(spy.count(), 0);

    r->filesetProperties.insert(rebootKey, true);
    r->setGuiText();
    // A fatal check is used because the lines below index into the spy, which would be out of
    // range if no signal had come.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toString(), kDefaultStatusMessage());
    EXPECT_EQ(spy[0][1].toString(), kDefaultStatusMessageDetail());

    r->filesetProperties.insert(guiMessageKey, QStringLiteral("Updating the printer drivers"));
    r->setGuiText();
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[1][0].toString(), "Updating the printer drivers");
}

// The target path is filled in after construction, since the constructor takes none, and the
// patch-installer checks look at where the folder ends up.
QSharedPointer<HX::Folder> folderAt(uint id, const QString& name, const QString& target)
{
    auto folder = QSharedPointer<HX::Folder>::create(id, 99, name, 0, 0, 0, accessRecord{}, 0, QByteArray(), false);
    folder->targetPath = target;
    return folder;
}

// A package folder is itself the installer path. For a flat package the "FlatPackage-" prefix is
// cut off and the rest is looked for inside the folder: "FlatPackage-Tool.pkg" gives "Tool.pkg"
// and a path ending in "/FlatPackage-Tool.pkg/Tool.pkg". A stored name replaces both the name and
// the last part of the path. Outside the installers folder the revision still counts as a patch
// install, but name and path stay empty.
TEST_F(FilesetRequirements, PatchInstallerNameAndPath)
{
    const QString installers = HX::PathTool::getInstallersFolder();
    struct Case {
        const char* name;
        QString folderName;
        QString target;
        QString storedName;
        QString wantName;
        QString wantPath;
    };
    const Case cases[] = {
        {"a package folder", "Tool.pkg", installers + "/Tool.pkg", "", "Tool.pkg", installers + "/Tool.pkg"},
        {"a flat package", "FlatPackage-Tool.pkg", installers + "/FlatPackage-Tool.pkg", "", "Tool.pkg",
         installers + "/FlatPackage-Tool.pkg/Tool.pkg"},
        {"the stored name wins", "FlatPackage-Tool.pkg", installers + "/FlatPackage-Tool.pkg", "Other.pkg",
         "Other.pkg", installers + "/FlatPackage-Tool.pkg/Other.pkg"},
        {"a package outside the installers folder", "Tool.pkg", "/Applications/HalvexInstallers/Tool.pkg", "", "",
         ""},
    };
    for (const Case& c : cases) {
        auto r = revision();
        r->folders.emplace(3, folderAt(3, c.folderName, c.target));
        if (!c.storedName.isEmpty())
            FilesetPropertyTools::setPatchInstallerName(r->filesetProperties, c.storedName);
        EXPECT_TRUE(r->isPatchInstall()) << c.name;
        // The member is read after isPatchInstall has run on the added folder, and has to agree
        // with its answer.
        EXPECT_TRUE(r->patchInstaller) << c.name;
        QString name, path;
        r->getPatchInstallerNameAndPath(name, path);
        EXPECT_EQ(name, c.wantName) << c.name;
        EXPECT_EQ(path, c.wantPath) << c.name;
    }

    auto plain = revision();
    plain->folders.emplace(3, folderAt(3, "Docs", installers + "/Docs"));
    EXPECT_FALSE(plain->isPatchInstall());
    // The strings start with text in them, so an output that was left alone can be told from one
    // that was cleared.
    QString name = "unchanged", path = "unchanged";
    plain->getPatchInstallerNameAndPath(name, path);
    EXPECT_EQ(name, "unchanged");
}

TEST_F(FilesetRequirements, StoreAppActivationReportsLicenceErrorsAtOnce)
{
    auto r = revision();
    // The files start out as active so that the calls can be told apart: the iOS case leaves the
    // mark alone, and the licence error clears it.
    r->filesActive = true;
    EXPECT_FALSE(r->activateVPPFileset(1).isValid()) << "iOS apps are not this computer's";
    EXPECT_TRUE(r->filesActive);

    hxtest::LogFile log;
    // An invalid QVariant means there is nothing to report, while a valid one carries the status.
    // Validity is asserted first, because reading a status out of an invalid value would give a
    // default and not an answer.
    const QVariant none = r->activateVPPFileset(3);
    ASSERT_TRUE(none.isValid()) << "no licence information counts as a fatal licence error";
    EXPECT_EQ(none.value<FilesetStatusValue>(), kFSVppFatalError);
    EXPECT_FALSE(r->filesActive);
    EXPECT_EQ(log.containing("[activateVPPFileset] Fileset").size(), 1);
}

// One revision takes three answers in a row, each replacing the status left by the one before. A
// reply that failed on the network is fatal and leaves the files inactive; a reply with status 103
// arrived properly, so the files become active although licences are short.
TEST_F(FilesetRequirements, LicenceAnswers)
{
    auto r = revision(kFSActivating);
    r->filesetProperties.insert(QStringLiteral("subType"), int(iTUNES_FILESET));
    NetworkReply failed;
    failed.status = -3;
    failed.errorString = QStringLiteral("Host unreachable");
    r->slotVPPLicenseVerified(failed);
    EXPECT_EQ(r->status, kFSVppFatalError);
    EXPECT_FALSE(r->filesActive);

    NetworkReply notEnough;
    notEnough.json = QVariantMap{{"status", 103}};
    r->slotVPPLicenseVerified(notEnough);
    EXPECT_EQ(r->status, kFSVppNotEnoughLicenses);
    EXPECT_TRUE(r->filesActive);

    NetworkReply noStatus;
    // The map is empty, so the status is absent from an otherwise successful reply.
    noStatus.json = QVariantMap{};
    r->slotVPPLicenseVerified(noStatus);
    EXPECT_EQ(r->status, kFSSuccess) << "a missing status reads as 0";
}

TEST_F(FilesetRequirements, RepeatedActivatingAnswersKeepOneLicenceCheckPending)
{
    // Status 21 means the licence is still being worked on, so the revision stays in kFSActivating
    // and plans another check. The timers are children of the revision, which is how findChildren
    // can count them.
    auto r = revision(kFSActivating);
    NetworkReply waiting;
    waiting.json = QVariantMap{{"status", 21}};
    for (int i = 0; i < 5; ++i)
        r->slotVPPLicenseVerified(waiting);
    EXPECT_EQ(r->status, kFSActivating);
    EXPECT_EQ(r->findChildren<QTimer*>().size(), 1) << "one 30-second check, not one per answer";

    // The app poll likewise: a missing app is looked for again by one timer only.
    r->filesetProperties.insert(QStringLiteral("iosApplicationType"), 3);
    EXPECT_EQ(FilesetPropertyTools::getIOSAppLinkType(r->filesetProperties), 3) << "fixture: the link type key";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r->slotVerifyAppBundleInstalled(false), kFSActivating);
    // The total is one licence timer plus one app timer: the two polls run side by side, and
    // neither replaces the other.
    EXPECT_EQ(r->findChildren<QTimer*>().size(), 2);
}

TEST_F(FilesetRequirements, ABookCountsAsInstalledAtOnce)
{
    // Link type 2 marks a book, which has no app bundle to look for, so the answer comes at once.
    // The argument decides whether the revision's own status changes: with false the result is
    // only returned, with true it is stored as well.
    auto r = revision(kFSActivating);
    r->filesetProperties.insert(QStringLiteral("iosApplicationType"), 2);
    EXPECT_EQ(r->slotVerifyAppBundleInstalled(false), kFSInstalledViaAppStore);
    EXPECT_EQ(r->status, kFSActivating) << "not reported unless asked";
    EXPECT_EQ(r->slotVerifyAppBundleInstalled(true), kFSInstalledViaAppStore);
    EXPECT_EQ(r->status, kFSInstalledViaAppStore);
}

} // namespace
