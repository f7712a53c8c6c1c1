// The package-manager base: how verification turns what is installed into the revision's status
// and its update flag, and which revisions hand out a manager.
#include "support/DataRoot.h"

#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/fileset/ThirdPartyPackageManager.h"

#include "core/foundation/FilesetPropertyKeys.h"
#include "core/foundation/ProcessFlags.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ScriptedManager : public ThirdPartyPackageManager {
public:
    using ThirdPartyPackageManager::ThirdPartyPackageManager;
    int installPackage() override { return 0; }
    int uninstallPackage() override { return 0; }
    bool isUpgradeAvailable() const override { ++upgradeAsked; return upgrade; }
    bool isPackageInstalled() const override { return installed; }
    bool autoUpgradeEnabled() const override { ++followAsked; return follow; }

    bool installed = false;
    bool upgrade = false;
    bool follow = false;
    mutable int upgradeAsked = 0;
    mutable int followAsked = 0;
};

// Its query is cut short by a stop, which then answers "not installed".
class StoppedDuringQuery : public ScriptedManager {
public:
    using ScriptedManager::ScriptedManager;
    bool isPackageInstalled() const override
    {
        setShutdownRequested();
        return false;
    }
};

TEST(ThirdPartyPackageManager, VerificationFollowsWhatIsInstalled)
{
    struct Case {
        const char* name;
        FilesetStatusValue before;
        bool installed, upgrade, follow;
        FilesetStatusValue after;
    };
    const Case cases[] = {
        {"active, package removed by the user", kFSActive, false, false, false, kFSApplicationMissing},
        {"installed, package removed", kFSInstalledSuccessfully, false, true, true, kFSApplicationMissing},
        {"active, package present", kFSActive, true, false, false, kFSInstalledSuccessfully},
        {"installed stays installed", kFSInstalledSuccessfully, true, false, true, kFSInstalledSuccessfully},
        {"newer package, following the newest", kFSInstalledSuccessfully, true, true, true, kFSApplicationOutdated},
        {"active, newer package, following", kFSActive, true, true, true, kFSApplicationOutdated},
        {"newer package, fixed version", kFSInstalledSuccessfully, true, true, false, kFSInstalledSuccessfully},
        {"downloaded, package missing", kFSDownloaded, false, false, false, kFSDownloaded},
        {"failed install, package missing", kFSInstallFailed, false, true, true, kFSInstallFailed},
        {"missing stays missing until installed", kFSApplicationMissing, false, false, false, kFSApplicationMissing},
    };
    hxtest::DataRoot dataRoot;
    for (const Case& c : cases) {
        HX::FilesetContainer revision(nullptr, 7, 1, 3, QStringLiteral("Tool"), QStringLiteral("1"), c.before, 0);
        ScriptedManager manager(&revision);
        manager.installed = c.installed;
        manager.upgrade = c.upgrade;
        manager.follow = c.follow;
        manager.verifyFileset();
        EXPECT_EQ(revision.status, c.after) << c.name;
        EXPECT_EQ(revision.updateAvailable, c.upgrade) << c.name << ": the flag mirrors the upgrade answer";
        EXPECT_EQ(manager.upgradeAsked, 1) << c.name;
        EXPECT_EQ(manager.followAsked, 1) << c.name;
    }
}

// A stop that lands during the query leaves every status as it was, whatever the query gave.
TEST(ThirdPartyPackageManager, AStopDuringTheQueryChangesNoStatus)
{
    hxtest::DataRoot dataRoot;
    for (const FilesetStatusValue before : {kFSActive, kFSInstalledSuccessfully}) {
        HX::FilesetContainer revision(nullptr, 7, 1, 3, QStringLiteral("Tool"), QStringLiteral("1"), before, 0);
        StoppedDuringQuery manager(&revision);
        manager.verifyFileset();
        const bool stopped = isShutdownRequested();
        clearShutdownRequestedForTest();
        ASSERT_TRUE(stopped) << "the package manager was asked";
        EXPECT_EQ(revision.status, before) << "not marked missing by a query the stop cut short";
    }
}

HX::FilesetContainer* s_askedFor = nullptr;

std::unique_ptr<ThirdPartyPackageManager> recordingFactory(HX::FilesetContainer* revision)
{
    s_askedFor = revision;
    return std::make_unique<ScriptedManager>(revision);
}

TEST(ThirdPartyPackageManager, OnlyAnAutopkgRevisionAsksTheInstalledFactory)
{
    hxtest::DataRoot dataRoot;
    const auto previous = HX::FilesetContainer::setAutopkgManagerFactory(recordingFactory);
    s_askedFor = nullptr;
    HX::FilesetContainer revision(nullptr, 7, 1, 3, QStringLiteral("Tool"), QStringLiteral("1"), kFSIdle, 0);
    revision.containerProcessed = true;
    EXPECT_EQ(revision.thirdPartyPackageManager(), nullptr);
    EXPECT_EQ(s_askedFor, nullptr) << "an ordinary revision never asks";

    revision.filesetProperties.insert(filesetSubTypeKey, 45);
    EXPECT_NE(revision.thirdPartyPackageManager(), nullptr);
    EXPECT_EQ(s_askedFor, &revision);

    HX::FilesetContainer::setAutopkgManagerFactory(nullptr);
    EXPECT_EQ(revision.thirdPartyPackageManager(), nullptr) << "no factory installed: no manager";
    HX::FilesetContainer::setAutopkgManagerFactory(previous);
}

} // namespace
