// The upgrade helper's whole upgrade against a recording HTTPS server that plays the server's
// inventory service (which package), its web service (which hashes are trusted) and the
// package download; the system installer and the service manager are fakes that model the
// machine: the installer puts the helper in place, the helper then answers "--version".

#include "QtClient/server/ClientFingerprint.h"
#include "QtClient/upgrade/ClientUpgraderManager.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/InstallPaths.h"
#include "core/foundation/SystemRoot.h"
#include "core/http/DjangoService.h"
#include "core/http/InventoryClient.h"
#include "core/installers/ServiceManager.h"
#include "core/installers/UpgradeLock.h"
#include "core/installers/UpgradeRetryTracker.h"
#include "halvex/hx_gpb/HXServerMessages.pb.h"
#include "support/DebianPackage.h"
#include "support/FakePackageInstallerCommands.h"
#include "support/FakeProcessLauncher.h"
#include "support/FakeServiceControl.h"
#include "support/LogFile.h"
#include "support/RecordingHttpsServer.h"
#include "support/RunProgram.h"
#include "support/TestRoot.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using hxtest::FakeProcessLauncher;

// Takes ClientUpgraderManager through whole helper upgrades while the fixture plays the network
// and the machine. SetUp points the inventory and web service clients at one local HTTPS server
// and gives the process launcher a handler that acts as installer and as installed helper. A test
// calls serve() to script the answers, then runTickle() to start the upgrade and wait for its end.
// The handler notes the state of lock and service while it installs, because both have changed
// back by the time the test can look. The last test replaces the launcher's fake with real
// programs and a real dpkg.
const QString kService = QStringLiteral("com.halvex.hxcld-upgrader");
// The last word matters: the handler installs these bytes as the helper and later answers the
// version question with what follows the last space, 2.1.0.
const QByteArray kPackage = "xar! the upgrade helper 2.1.0";

// QDir::tempPath() follows TMPDIR, so the result depends on the fixture having set it first.
QStringList leftoverPackages()
{
    return QDir(QDir::tempPath()).entryList({QStringLiteral("hxcld-upgrader-*.pkg")}, QDir::Files);
}

class UpgraderUpgrade : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.started()) << server.error().toStdString();
        server.trustInDefaultConfiguration();
        HX::HXSingleton<InventoryClient>::instance()->configure(QStringLiteral("localhost"), server.port(),
                                                                QStringLiteral("inv-secret"), false);
        gpb_server::MdmServerConfiguration mdm;
        mdm.set_host("localhost");
        mdm.set_admin_ssl_port(server.port());
        HX::HXSingleton<HX::DjangoService>::instance()->setConfiguration(mdm);
        // The inventory request carries the fingerprint in its path, so serve() needs the same
        // value to script a matching answer.
        fingerprint = HX::HXSingleton<HX::ClientFingerprint>::instance()->getMachineFingerprint();

        // The tests look at the real lock file and at the service commands, so both shortcuts are
        // set to false here; TearDown clears the override again.
        UpgradeLock::setUnitTestShortcutForTests(false);
        ServiceManager::setUnitTestShortcutForTests(false);
        ServiceManager::setPausesForTests(std::chrono::milliseconds(0), std::chrono::milliseconds(1));
        // Running from the start, so a service found stopped during the install was stopped by the
        // upgrade itself.
        services.setRunning(kService, true);
        // A temporary folder of this test's own: the suite's tests run side by side and each
        // counts the packages left behind.
        previousTmpdir = qgetenv("TMPDIR");
        const QString tmp = hxtest::tempPath(QStringLiteral("tmp"));
        QDir().mkpath(tmp);
        qputenv("TMPDIR", QFile::encodeName(tmp));
        // Taken after TMPDIR is changed, so that it lists the same folder as the later
        // comparisons.
        before = leftoverPackages();

        // The machine: the installer copies the package's helper into place, under the lock.
        launcher.setHandler([this](const HX::ProcessRequest& call) {
            // A call of the helper's own path is taken as the version question. With no helper
            // installed the file cannot be read and the answer is a bare line end, with no version
            // in it.
            if (call.program == getClientUpgraderPath()) {
                QFile helper(call.program);
                helper.open(QIODevice::ReadOnly);
                return FakeProcessLauncher::exited(helper.readAll().split(' ').last() + "\n");
            }
            // Any other program fails to start, so an upgrade that leaned on one would not get its
            // result from this machine.
            if (call.program != QStringLiteral("/usr/sbin/installer"))
                return FakeProcessLauncher::failedToStart();
            installerRuns.append(call.arguments);
            lockHeldDuringInstall = QFileInfo::exists(UpgradeLock::daemonLockPath());
            serviceStoppedDuringInstall = !services.isRunning(kService);
            // The package path is the second argument; value() gives an empty name if there are
            // fewer, which then ends as an installer failure with exit code 1.
            QFile package(call.arguments.value(1));
            if (!package.open(QIODevice::ReadOnly))
                return FakeProcessLauncher::exited({}, 1, "installer: no package");
            QDir().mkpath(QFileInfo(getClientUpgraderPath()).absolutePath());
            QFile helper(getClientUpgraderPath());
            helper.open(QIODevice::WriteOnly);
            // The package's bytes become the helper, which is what makes the next version question
            // answer 2.1.0.
            helper.write(package.readAll());
            return FakeProcessLauncher::exited("installer: The upgrade was successful.");
        });
    }
    void TearDown() override
    {
        // A variable that was unset or empty is removed rather than set to an empty string.
        if (previousTmpdir.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", previousTmpdir);
        UpgradeLock::setUnitTestShortcutForTests(std::nullopt);
        ServiceManager::setUnitTestShortcutForTests(std::nullopt);
        ServiceManager::setPausesForTests(std::nullopt, std::nullopt);
    }

    // Scripts what one upgrade asks for: the package offered, the package itself and the trusted
    // hashes. Hash and body are separate arguments, so a test can serve a package whose hash is
    // not in the list.
    void serve(const QByteArray& trustedMd5, const QByteArray& body = kPackage)
    {
        const QByteArray url = server.baseUrl().toUtf8() + "pkg/hxcld-upgrader-2.1.0.pkg";
        // The fingerprint is percent-encoded because it stands as one segment of the path; a slash
        // in it would otherwise split it. The body names version 2.1.0 and the address of the
        // package answer added below.
        server.addAnswer(hxtest::ScriptedAnswer::json(
            "GET", "/inv/api/v1/upgrade/client/" + QUrl::toPercentEncoding(fingerprint) + "/upgrader", 200,
            R"({"upgrade_to": {"version": "2.1.0", "package_url": ")" + url + R"("}})"));
        hxtest::ScriptedAnswer package;
        package.method = "GET";
        package.path = "/pkg/hxcld-upgrader-2.1.0.pkg";
        package.body = body;
        server.addAnswer(package);
        server.addAnswer(hxtest::ScriptedAnswer::json("GET", "/api/get-package-hashes", 200,
                                                      R"({"hashes": [")" + trustedMd5 + R"("]})"));
    }

    QList<QByteArray> paths() const
    {
        QList<QByteArray> out;
        for (const hxtest::RecordedRequest& r : server.requests())
            out.append(r.path());
        return out;
    }

    // ensureUpgraderInstalled() may return with the install still under way, so the event loop
    // runs until the manager reports the end, for at most 60 seconds.
    void runTickle(ClientUpgraderManager& manager, const QString& available)
    {
        manager.ensureUpgraderInstalled(available);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.installInProgress(); }, 60000));
    }

    hxtest::RecordingHttpsServer server;
    hxtest::FakeServiceControl services;
    FakeProcessLauncher launcher;
    QString fingerprint;
    QStringList before;
    QByteArray previousTmpdir;
    QList<QStringList> installerRuns;
    // Both flags stay false if the installer never runs, so a test that expects them true also
    // proves that it ran.
    bool lockHeldDuringInstall = false;
    bool serviceStoppedDuringInstall = false;
};

TEST_F(UpgraderUpgrade, TrustedPackageIsInstalledAndTheHelperIsThenCurrent)
{
    serve(QCryptographicHash::hash(kPackage, QCryptographicHash::Md5).toHex());
    ClientUpgraderManager manager;
    runTickle(manager, QStringLiteral("2.1.0"));

    ASSERT_EQ(installerRuns.size(), 1);
    // The first two arguments hold the package's path, which differs from run to run, so only the
    // rest is compared.
    EXPECT_EQ(installerRuns[0].mid(2), QStringList({"-target", "/", "-verboseR"}));
    EXPECT_TRUE(lockHeldDuringInstall);
    EXPECT_TRUE(serviceStoppedDuringInstall);
    EXPECT_TRUE(services.isRunning(kService));
    // The lock was there during the install, so its absence now shows that the manager released
    // it.
    EXPECT_FALSE(QFileInfo::exists(UpgradeLock::daemonLockPath()));
    EXPECT_EQ(leftoverPackages(), before);
    EXPECT_EQ(manager.retryTracker().attempts(), 0);

    const QList<hxtest::RecordedRequest> requests = server.requests();
    ASSERT_GE(requests.size(), 3);
    // With no helper installed the manager reports version 0.0.0.
    EXPECT_EQ(requests[0].query(), QByteArray("current_upgrader_version=0.0.0"));
    // The hashes are the third request, after the offer and the download: the package is fetched
    // first and checked before it may run.
    EXPECT_EQ(requests[2].target, QByteArray("/api/get-package-hashes?platform=OSX&app=client_upgrader"));

    // The helper now answers 2.1.0: the next tickle asks nothing.
    hxtest::LogFile log;
    // Counted just before the second tickle, so that one further request would show.
    const int asked = server.requests().size();
    manager.ensureUpgraderInstalled(QStringLiteral("2.1.0"));
    // No waiting here: the decision that nothing is to be done falls within the call itself.
    EXPECT_FALSE(manager.installInProgress());
    EXPECT_EQ(log.containing(QStringLiteral("Upgrader is up to date (current: 2.1.0, available: 2.1.0)")).size(), 1);
    EXPECT_EQ(server.requests().size(), asked);
}

TEST_F(UpgraderUpgrade, PackageWithAWrongHashNeverRuns)
{
    serve("00000000000000000000000000000000");
    ClientUpgraderManager manager;
    hxtest::LogFile log;
    runTickle(manager, QStringLiteral("2.1.0"));

    EXPECT_TRUE(installerRuns.isEmpty());
    // No service command at all: the hash is checked before the service is stopped, so a refused
    // package does not interrupt it.
    EXPECT_TRUE(services.commands().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(getClientUpgraderPath()));
    EXPECT_EQ(log.containing(QStringLiteral("Package hash verification failed")).size(), 1);
    EXPECT_EQ(log.containing(QStringLiteral("Upgrader installation failed and no rollback available")).size(), 1);
    EXPECT_EQ(leftoverPackages(), before);
    EXPECT_FALSE(QFileInfo::exists(UpgradeLock::daemonLockPath()));
    // A failed install counts against the back-off.
    EXPECT_EQ(manager.retryTracker().attempts(), 1);
    // The download did take place, so the refusal comes from the hash and not from a missing
    // package.
    EXPECT_TRUE(paths().contains("/pkg/hxcld-upgrader-2.1.0.pkg"));
}

TEST_F(UpgraderUpgrade, InstallLockOfAnotherProcessKeepsTheDownloadFromStarting)
{
    serve(QCryptographicHash::hash(kPackage, QCryptographicHash::Md5).toHex());
    // The upgrade helper program holds the lock (an empty lock file, freshly made).
    QDir().mkpath(QFileInfo(UpgradeLock::daemonLockPath()).absolutePath());
    // The temporary QFile closes at the end of the statement and leaves the empty file behind,
    // which alone stands for the other process's lock.
    QFile(UpgradeLock::daemonLockPath()).open(QIODevice::WriteOnly);

    ClientUpgraderManager manager;
    runTickle(manager, QStringLiteral("2.1.0"));
    EXPECT_TRUE(installerRuns.isEmpty());
    EXPECT_FALSE(paths().contains("/pkg/hxcld-upgrader-2.1.0.pkg"));
    // The lock belongs to the other process, so the manager must leave it in place when it gives
    // up.
    EXPECT_TRUE(QFileInfo::exists(UpgradeLock::daemonLockPath()));
    // A busy lock is no failed install and does not count towards the back-off, unlike the wrong
    // hash above, which counts one.
    EXPECT_EQ(manager.retryTracker().attempts(), 0);
}

// On Linux the helper comes as a Debian package: the Linux installer hands it to the real dpkg,
// which installs it into the test root's own database, between the service's stop and start.
TEST_F(UpgraderUpgrade, OnLinuxDpkgInstallsTheHelperPackage)
{
    if (!hxtest::haveDpkg())
        GTEST_SKIP() << "dpkg is not on this machine";
    hxtest::makeDpkgDatabase();
    const QString helper = getClientUpgraderPath();
    // The package names its files relative to the system root, so dpkg, installing into the test
    // root, puts the helper exactly where getClientUpgraderPath() looks for it.
    const QString relative = QDir(HX::systemRoot()).relativeFilePath(helper);
    const QString deb = hxtest::buildDebianPackage(hxtest::tempPath(QStringLiteral("build")), QStringLiteral("hxcld-upgrader"),
                                                   QStringLiteral("2.1.0-1"),
                                                   {{relative, {"#!/bin/sh\necho 2.1.0\n", 0755}}});
    ASSERT_FALSE(deb.isEmpty());
    QFile file(deb);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The hash is taken from the package as built, since its bytes are not known beforehand. The
    // served address keeps its .pkg name.
    serve(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex(), bytes);

    // Real programs from here on: dpkg and then the helper itself.
    hxtest::NativePackageInstallerCommands linuxInstaller;
    // Takes the fake launcher out; the two programs this upgrade has to start are then allowed by
    // path, the helper among them because its version is learned by running it.
    HX::ProcessLauncher::setInstance(nullptr);
    HX::ProcessLauncher::allowInTests(QStringLiteral("/usr/bin/dpkg"));
    HX::ProcessLauncher::allowInTests(helper);
    hxtest::LogFile log;
    ClientUpgraderManager manager;
    runTickle(manager, QStringLiteral("2.1.0"));

    EXPECT_EQ(log.containing(QStringLiteral("Upgrader version 2.1.0 installed successfully")).size(), 1)
        << log.messages().join('\n').toStdString();
    EXPECT_TRUE(QFileInfo(helper).isExecutable());
    QByteArray status;
    hxtest::runProgram(QStringLiteral("/usr/bin/dpkg-query"),
                       {"--admindir=" + HX::systemPath("/var/lib/dpkg"), "--show", "--showformat=${Version}", "hxcld-upgrader"},
                       &status);
    // This is the version in dpkg's database, with its revision; the 2.1.0 expected from the
    // manager below is what the installed script prints.
    EXPECT_EQ(status, "2.1.0-1");
    const QStringList commands = services.commands();
    // The first unload is compared with the last kickstart, so other commands between them do not
    // disturb the check.
    EXPECT_LT(commands.indexOf("unload " + kService), commands.lastIndexOf("kickstart " + kService));
    EXPECT_TRUE(services.isRunning(kService)) << "the service comes back";
    EXPECT_EQ(manager.getInstalledUpgraderVersion(), "2.1.0");
    EXPECT_EQ(manager.retryTracker().attempts(), 0);
    EXPECT_EQ(leftoverPackages(), before);
}

} // namespace
