// The start-up wait while macOS is still installing: when it happens at all, and that it ends.
#include "support/FakeKernelQueries.h"
#include "support/FakePlatformServices.h"
#include "support/FakeProcessLauncher.h"
#include "support/LogFile.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include "QtClient/daemon/HXClientApplication.h"

#include "core/foundation/ProcessFlags.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

const QString kGetconf = QStringLiteral("/usr/bin/getconf");

// Reports an installer process for the first `runs` looks at the process table, then none;
// after `shutdownAfter` looks it raises the shutdown flag instead.
class InstallerProcesses : public hxtest::FakeKernelQueries {
public:
    InstallerProcesses(const QByteArray& name, int runs, int shutdownAfter = -1)
        : m_name(name), m_runs(runs), m_shutdownAfter(shutdownAfter) {}
    std::optional<std::vector<HX::ProcessEntry>> processTable() override
    {
        ++looks;
        if (m_shutdownAfter >= 0 && looks > m_shutdownAfter)
            setShutdownRequested();
        if (looks <= m_runs)
            return std::vector<HX::ProcessEntry>{{42, m_name, 0}};
        return std::vector<HX::ProcessEntry>{};
    }
    int looks = 0;

private:
    QByteArray m_name;
    int m_runs;
    int m_shutdownAfter;
};

class InstallerWait : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearShutdownRequestedForTest();
        setInstallerWaitDelaysForTests(1, 1);
        m_platform.setConsoleUserName(QString());
        m_launcher.setResult(kGetconf, {"DARWIN_USER_CACHE_DIR"},
                             hxtest::FakeProcessLauncher::exited("/var/folders/zz/T/C/\n"));
    }
    void TearDown() override
    {
        clearShutdownRequestedForTest();
        setInstallerWaitDelaysForTests(15000, 5000);
    }
    void leaveMarker()
    {
        QDir().mkpath(hxtest::tempPath("var/folders/zz/T/C"));
        hxtest::writeTempFile("var/folders/zz/T/C/DeferredInstallFixup.file_list", "x");
    }

    hxtest::FakePlatformServices m_platform;
    hxtest::FakeProcessLauncher m_launcher;
    hxtest::LogFile m_log;
};

TEST_F(InstallerWait, ConsoleUserMeansNoWaitAndNoTool)
{
    m_platform.setConsoleUserName(QStringLiteral("alice"));
    leaveMarker();
    waitForInstaller();
    EXPECT_TRUE(m_launcher.calls().isEmpty());
    EXPECT_TRUE(m_log.containing("Installer").isEmpty());
}

TEST_F(InstallerWait, NoMarkerMeansNoWaitEvenWhileTheInstallerRuns)
{
    InstallerProcesses kernel("Installer", 100);
    waitForInstaller();
    ASSERT_EQ(m_launcher.calls().size(), 1);
    EXPECT_EQ(m_launcher.calls().at(0).program, kGetconf);
    EXPECT_EQ(m_launcher.calls().at(0).timeoutMs, 30000);
    EXPECT_EQ(kernel.looks, 0);
    EXPECT_TRUE(m_log.containing("Installer").isEmpty());
}

TEST_F(InstallerWait, MarkerWaitsOnceThenAsLongAsTheInstallerRuns)
{
    leaveMarker();
    InstallerProcesses kernel("Setup Assistant", 3);
    waitForInstaller();
    EXPECT_EQ(m_log.containing("Installer pending. Computer is not ready. Waiting 15 seconds.").size(), 1);
    // "Installer" is looked up first and "Setup Assistant" only when no "Installer" runs.
    EXPECT_EQ(m_log.containing("Installer running. Computer is not ready. Waiting 5 seconds.").size(), 1);
}

TEST_F(InstallerWait, ShutdownEndsTheUnboundedWait)
{
    leaveMarker();
    InstallerProcesses kernel("Installer", 1000000, 5);
    waitForInstaller();
    // The look that raised the flag still saw the installer; the wait after it is the last.
    EXPECT_EQ(m_log.containing("Installer running.").size(), 6);
    EXPECT_EQ(kernel.looks, 6);
}

TEST_F(InstallerWait, ToolThatFailsMeansNoWait)
{
    leaveMarker();
    m_launcher.setResult(kGetconf, {"DARWIN_USER_CACHE_DIR"}, hxtest::FakeProcessLauncher::failedToStart());
    waitForInstaller();
    EXPECT_TRUE(m_log.containing("Installer").isEmpty());
}

} // namespace
