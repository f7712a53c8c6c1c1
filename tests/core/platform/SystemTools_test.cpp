// The Linux half of the macOS tools with no Debian counterpart: nothing runs, nothing is logged
// per call, each caller answers as for a tool that is not there, and the platform names what it
// lacks once, in one INFO line.
#include "core/inventory/ContentCachingManagerUtility.h"
#include "core/platform/SystemTools.h"
#include "core/services/FileVault.h"
#include "core/services/ProfileHelper.h"
#include "support/FakePackageInstallerCommands.h"
#include "support/FakeProcessLauncher.h"
#include "support/FakeSystemTools.h"
#include "support/LogFile.h"

#include <gtest/gtest.h>

namespace {

class LinuxSystemTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        HX::installSystemTools(&HX::nativeSystemTools());
        HX::ProfileHelper::clearCache();
    }
    void TearDown() override { HX::installSystemTools(&hxtest::defaultSystemTools()); }

    hxtest::FakeProcessLauncher launcher; // would record any program started
};

TEST_F(LinuxSystemTools, CallersAnswerAsWithoutTheToolAndRunNothingQuietly)
{
    hxtest::LogFile log;
    for (int pass = 0; pass < 3; ++pass) {
        HX::ProfileHelper::clearCache();
        EXPECT_TRUE(HX::ProfileHelper::getProfilesList(true).isEmpty());
        EXPECT_FALSE(HX::ProfileHelper::isMDMEnrolled());
        HX::ProfileHelper::reloadAllConfigurationProfiles();
        EXPECT_TRUE(HX::ProfileHelper::getAllConfigurationProfiles().isEmpty());
        bool ok = true;
        EXPECT_FALSE(HX::fdeIsEnabled(&ok));
        EXPECT_FALSE(ok);
        EXPECT_FALSE(HX::ContentCachingHelpers::isContentCachingActivated());
    }
    QString output;
    EXPECT_NE(HX::ProfileHelper::executeProfileProcessAsCurrentUser(QStringLiteral("/tmp/p.mobileconfig"), false, output), 0)
        << "an installation cannot succeed";
    EXPECT_TRUE(launcher.calls().isEmpty());
    EXPECT_TRUE(log.containing(QStringLiteral("FATAL")).isEmpty()) << log.messages().join('\n').toStdString();
}

TEST_F(LinuxSystemTools, WhatIsMissingIsNamedOnceInOneInfoLine)
{
    hxtest::NativePackageInstallerCommands linuxInstaller;
    hxtest::LogFile log;
    HX::logUnavailableFeatures();
    const QStringList lines = log.containing(QStringLiteral("Not available on this platform"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.at(0), "INFO Not available on this platform: configuration profiles, FileVault, system integrity "
                           "protection, content caching, macOS installer packages");
}

TEST(SystemToolsOnMac, NothingIsNamedWhenEveryToolIsThere)
{
    hxtest::LogFile log;
    HX::logUnavailableFeatures(); // the test main's macOS-like tools and installer
    EXPECT_TRUE(log.containing(QStringLiteral("Not available")).isEmpty());
}

} // namespace
