#include "core/http/FileHashVerifier.h"
#include "core/installers/PackageInstaller.h"
#include "core/installers/ServiceManager.h"
#include "support/FakeProcessLauncher.h"
#include "support/FakeServiceControl.h"
#include "support/LogFile.h"
#include "support/TestRoot.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using hxtest::FakeProcessLauncher;
using hxtest::FakeServiceControl;

const QString kService = QStringLiteral("com.halvex.hxcld-upgrader");
const QString kInstaller = QStringLiteral("/usr/sbin/installer");
const QByteArray kPackage = "a package of the upgrade helper";

class PackageInstallerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ServiceManager::setUnitTestShortcutForTests(false);
        ServiceManager::setPausesForTests(std::chrono::milliseconds(0), std::chrono::milliseconds(1));
        path = hxtest::tempPath(QStringLiteral("upgrader.pkg"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kPackage);
        trusted = {QStringLiteral("0123456789abcdef0123456789abcdef"),
                   QString::fromLatin1(QCryptographicHash::hash(kPackage, QCryptographicHash::Md5).toHex())};
        services.setRunning(kService, true);
        launcher.setResult(kInstaller, FakeProcessLauncher::exited("installer: The install was successful."));
    }
    void TearDown() override
    {
        ServiceManager::setUnitTestShortcutForTests(std::nullopt);
        ServiceManager::setPausesForTests(std::nullopt, std::nullopt);
    }

    PackageInstaller installer()
    {
        // The product's verifier over a scripted hash list.
        return PackageInstaller(QStringLiteral("client_upgrader"), [this](const QString& application, const QString& file) {
            return FileHashVerifier(application, [this](const QString& platform, const QString& app) {
                       asked.append(platform + QLatin1Char('/') + app);
                       NetworkReply reply;
                       reply.json = QVariantMap{{QStringLiteral("hashes"), trusted}};
                       return reply;
                   }).verifyFileHash(file);
        });
    }

    int installerRuns() const
    {
        int n = 0;
        for (const auto& call : launcher.calls())
            n += call.program == kInstaller;
        return n;
    }

    QString path;
    QStringList trusted;
    QStringList asked;
    FakeServiceControl services;
    FakeProcessLauncher launcher;
};

TEST_F(PackageInstallerTest, TrustedPackageIsInstalledBetweenStopAndStart)
{
    hxtest::LogFile log;
    PackageInstaller subject = installer();
    EXPECT_EQ(subject.installPackage(path, kService, {}, {}), std::make_pair(0, 0));
    EXPECT_EQ(asked, QStringList{QStringLiteral("OSX/client_upgrader")});

    const QList<HX::ProcessRequest> calls = launcher.calls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].arguments, QStringList({"-pkg", path, "-target", "/", "-verboseR"}));
    EXPECT_EQ(calls[0].timeoutMs, 720000);
    EXPECT_EQ(services.commands(),
              QStringList({"query " + kService, "unload " + kService, "query " + kService, "kickstart " + kService}));
    EXPECT_TRUE(services.isRunning(kService));
    EXPECT_EQ(log.containing(QStringLiteral("Installer exited with code 0")).size(), 1);
}

TEST_F(PackageInstallerTest, NothingRunsForAnUntrustedOrMissingPackage)
{
    const struct {
        const char* name;
        bool trustedHash;
        bool fileThere;
        const char* message;
    } cases[] = {
        {"hash not trusted", false, true, "Package hash verification failed: "},
        {"no hash list", false, true, "Package hash verification failed: "},
        {"no file", true, false, "Package file does not exist: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.trustedHash)
            trusted = QString::fromUtf8(c.name) == QStringLiteral("no hash list")
                          ? QStringList()
                          : QStringList{QStringLiteral("0123456789abcdef0123456789abcdef")};
        const QString target = c.fileThere ? path : hxtest::tempPath(QStringLiteral("gone.pkg"));
        hxtest::LogFile log(101, QString::fromUtf8(c.name) + QStringLiteral(".log"));
        bool called = false;
        PackageInstaller subject = installer();
        EXPECT_EQ(subject.installPackage(target, kService, [&] { called = true; }, [&] { return called = true; }),
                  std::make_pair(2, -1));
        EXPECT_EQ(log.containing(QString::fromUtf8(c.message)).size(), 1);
        EXPECT_FALSE(called);
        EXPECT_EQ(installerRuns(), 0);
        EXPECT_TRUE(services.commands().isEmpty());
        EXPECT_TRUE(services.isRunning(kService));
    }
}

TEST_F(PackageInstallerTest, OutcomesOfTheInstallerRun)
{
    const struct {
        const char* name;
        FakeProcessLauncher::Result result;
        bool restartWorks;
        std::pair<int, int> expected;
        const char* message;
    } cases[] = {
        {"exit code 1", FakeProcessLauncher::exited({}, 1, "installer: failed"), true, {3, 1},
         "Package installation failed with exit code: 1"},
        {"cannot start", FakeProcessLauncher::failedToStart(), true, {3, -1},
         "Package installation failed with exit code: -1"},
        {"hangs", FakeProcessLauncher::timedOut("half way"), true, {5, -1},
         "Package installation timed out after 720 seconds"},
        {"restart fails", FakeProcessLauncher::exited(), false, {3, 0},
         "Failed to restart service after installation: com.halvex.hxcld-upgrader"},
        {"hangs and restart fails", FakeProcessLauncher::timedOut(), false, {5, -1},
         "Failed to restart service after installation"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeServiceControl local;
        local.setRunning(kService, true);
        if (!c.restartWorks) {
            for (const char* op : {"kickstart", "load", "start"})
                local.script(QString::fromLatin1(op), kService, {FakeServiceControl::exited(1)});
        }
        launcher.setResult(kInstaller, c.result);
        hxtest::LogFile log(101, QString::fromUtf8(c.name) + QStringLiteral(".log"));
        PackageInstaller subject = installer();
        EXPECT_EQ(subject.installPackage(path, kService, {}, {}), c.expected);
        EXPECT_EQ(log.containing(QString::fromUtf8(c.message)).size(), 1);
        // Once stopped, the service is always started again.
        EXPECT_TRUE(local.commands().contains("kickstart " + kService));
    }
}

TEST_F(PackageInstallerTest, WithoutAHashCheckNothingRuns)
{
    PackageInstaller subject(QStringLiteral("client_upgrader"), {});
    EXPECT_EQ(subject.installPackage(path, kService, {}, {}), std::make_pair(2, -1));
    EXPECT_EQ(installerRuns(), 0);
    EXPECT_TRUE(services.commands().isEmpty());
}

TEST_F(PackageInstallerTest, PreparationAndBeforeRunHooks)
{
    bool beforeRunCalled = false;
    PackageInstaller subject = installer();
    EXPECT_EQ(subject.installPackage(path, kService, [&] { beforeRunCalled = true; }, [] { return false; }),
              std::make_pair(2, -1));
    EXPECT_FALSE(beforeRunCalled);
    EXPECT_EQ(installerRuns(), 0);
    EXPECT_EQ(services.commands().filter(QStringLiteral("unload")).size(), 1);
    EXPECT_TRUE(services.isRunning(kService));

    int order = 0, beforeRunAt = 0;
    launcher.setHandler([&](const HX::ProcessRequest&) {
        EXPECT_EQ(beforeRunAt, 1);
        ++order;
        return FakeProcessLauncher::exited();
    });
    EXPECT_EQ(subject.installPackage(path, QString(), [&] { beforeRunAt = ++order; }, [] { return true; }),
              std::make_pair(0, 0));
    EXPECT_EQ(order, 2);
}

TEST_F(PackageInstallerTest, ServiceThatWillNotStopKeepsTheInstallerFromRunning)
{
    services.script(QStringLiteral("unload"), kService, {FakeServiceControl::hung()});
    hxtest::LogFile log;
    PackageInstaller subject = installer();
    EXPECT_EQ(subject.installPackage(path, kService, {}, {}), std::make_pair(2, -1));
    EXPECT_EQ(installerRuns(), 0);
    EXPECT_EQ(log.containing(QStringLiteral("Failed to stop service: com.halvex.hxcld-upgrader")).size(), 1);
    EXPECT_TRUE(services.commands().filter(QStringLiteral("kickstart")).isEmpty());
}

// The installer as a real program: the platform's command runs a shell script in its place, so
// the time-out's terminate, grace and kill happen to a real process group.
class ScriptInstaller : public HX::ProcessLauncher {
public:
    explicit ScriptInstaller(QString script)
        : m_script(std::move(script))
    {
        HX::ProcessLauncher::allowInTests(QStringLiteral("/bin/sh"));
        HX::ProcessLauncher::setInstance(this);
    }
    ~ScriptInstaller() override { HX::ProcessLauncher::setInstance(nullptr); }
    HX::ProcessResult run(const HX::ProcessRequest& request) override
    {
        HX::ProcessRequest script = request;
        script.program = QStringLiteral("/bin/sh");
        script.arguments = QStringList{QStringLiteral("-c"), m_script, QStringLiteral("installer")} + request.arguments;
        HX::ProcessLauncher::setInstance(nullptr);
        const HX::ProcessResult result = HX::runProcess(script);
        HX::ProcessLauncher::setInstance(this);
        return result;
    }

private:
    const QString m_script;
};

TEST_F(PackageInstallerTest, AnInstallerPastItsTimeIsAskedToEndThenKilled)
{
    PackageInstaller::setInstallerTimeoutsForTests(300, 800, 2000);
    const QString cleaned = hxtest::tempPath(QStringLiteral("cleaned"));
    const struct {
        const char* name;
        QString script;
        int exitCode;
        bool killed;
    } cases[] = {
        {"leaves on the request", QStringLiteral("trap 'echo done > %1; exit 3' TERM; while :; do sleep 0.05; done").arg(cleaned),
         3, false},
        {"ignores the request", QStringLiteral("trap '' TERM; while :; do sleep 0.05; done"), -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(cleaned);
        ScriptInstaller script(c.script);
        hxtest::LogFile log(101, QString::fromUtf8(c.name) + QStringLiteral(".log"));
        PackageInstaller subject = installer();
        EXPECT_EQ(subject.installPackage(path, kService, {}, {}), std::make_pair(5, c.exitCode));
        const QStringList lines = log.containing(QStringLiteral("Package install"));
        ASSERT_GE(lines.size(), 1);
        EXPECT_TRUE(lines.at(0).contains(QStringLiteral("Package installation timed out after 0 seconds")));
        EXPECT_EQ(log.containing(QStringLiteral("Package installer did not terminate; killing it")).size(), c.killed ? 1 : 0);
        EXPECT_TRUE(log.containing(QStringLiteral("Package installer did not exit after kill request")).isEmpty());
        EXPECT_EQ(QFile::exists(cleaned), !c.killed) << "it had the chance to leave cleanly";
        EXPECT_TRUE(services.isRunning(kService)) << "the service is started again after a time-out";
    }
    PackageInstaller::setInstallerTimeoutsForTests(std::nullopt, std::nullopt, std::nullopt);
}

TEST(PackageInstallerHelpers, DpkgLockContention)
{
    const struct {
        const char* text;
        bool match;
    } cases[] = {
        {"E: dpkg frontend lock was locked by another process with pid 7", true},
        {"dpkg status database is locked by another process", true},
        {"DPKG STATUS DATABASE IS LOCKED BY ANOTHER PROCESS", true},
        {"E: dpkg frontend is locked by another process", true},
        {"dpkg lock was locked by another process", false},
        {"dpkg frontend lock is busy", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PackageInstaller::isDpkgLockContentionMessage(QString::fromUtf8(c.text)), c.match) << c.text;
}

TEST(PackageInstallerHelpers, StaleMsiPrerequisitesAreRemoved)
{
    const QString folder = hxtest::tempPath(QStringLiteral("msi"));
    const QString redist = folder + QStringLiteral("/Visual C++ Redistributable for Visual Studio 2015-2022");
    QDir().mkpath(redist + QStringLiteral("/vc_redist.x64.folder.exe"));
    for (const QString& name : {folder + "/TobrelPostflight.exe", redist + "/vc_redist.x64.14.exe",
                                redist + "/vc_redist.x86.14.exe", redist + "/readme.txt"}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    PackageInstaller::removeStaleMsiPrerequisites(folder);
    EXPECT_FALSE(QFile::exists(folder + "/TobrelPostflight.exe"));
    EXPECT_FALSE(QFile::exists(redist + "/vc_redist.x64.14.exe"));
    EXPECT_TRUE(QFile::exists(redist + "/vc_redist.x86.14.exe"));
    EXPECT_TRUE(QFile::exists(redist + "/readme.txt"));
    EXPECT_TRUE(QFileInfo(redist + "/vc_redist.x64.folder.exe").isDir());
    PackageInstaller::removeStaleMsiPrerequisites(hxtest::tempPath(QStringLiteral("none")));
}

} // namespace
