// The reboot the work list asks for, with and without a FileVault authenticated restart, as
// outcomes of what the tools answer (a fake process runner stands in for fdesetup and
// shutdown), and the web-service settings the server's tickle reply delivers.
#include "support/FakeProcessLauncher.h"
#include "support/TestRoot.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/server/ClientSecurity.h"
#include "QtClient/daemon/MainController.h"
#include "QtClient/policies/PolicyManager.h"
#include "QtClient/settings/PrefManager.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/ProcessFlags.h"
#include "core/http/DjangoService.h"
#include "core/http/HXDidadRestClient.h"
#include "core/http/VPPRestClient.h"
#include "support/CatalogTestAccess.h"

#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using hxtest::FakeProcessLauncher;

// Drives rebootNow with scripted program answers and checks its result together with which
// programs were started. The launcher is never handed to the controller, so it has to exist before
// the controller does. The table test follows the chain of fdesetup questions down to shutdown;
// the other fixture tests follow the key, a stop request, the signal-only mode and the hooks
// through which the shared Catalog reaches the controller. The last test needs no launcher: it
// feeds server settings to a controller and reads them back from process-wide clients, which it
// restores at the end.
const QString kFdesetup = QStringLiteral("/usr/bin/fdesetup");
const QString kShutdown = QStringLiteral("/sbin/shutdown");

// Fails is kept apart from False because the outcomes differ: "false" from isactive leads to a
// plain restart, while an isactive that cannot start means no restart and a false result.
enum class Tool { True, False, Fails };

FakeProcessLauncher::Result answer(Tool tool)
{
    switch (tool) {
    case Tool::True: return FakeProcessLauncher::exited("true\n");
    case Tool::False: return FakeProcessLauncher::exited("false\n");
    case Tool::Fails: break;
    }
    return FakeProcessLauncher::failedToStart();
}

// The Tool columns stand in the order of the fdesetup questions, from isactive to authrestart.
// Once an answer settles the outcome the later columns hold X: with FileVault off, F comes first
// and the rest no longer matters.
struct Row {
    const char* name;
    bool authenticationRequired;
    Tool active, hasKey, supports, validates, authRestart;
    const char* escrowedKey;
    std::optional<int> shutdownExit; // unset: the program cannot be started
    bool expected;
    bool shutdownRuns;
};

class MainControllerReboot : public ::testing::Test {
protected:
    // Without the full path rebootNow would only emit a signal and start no program. The zero
    // pause keeps the table's rows from waiting one after another.
    void SetUp() override
    {
        m_controller.setFullRebootPathForTests(true);
        m_controller.setRebootPauseForTests(std::chrono::milliseconds(0));
    }
    int callsOf(const QString& program) const
    {
        int count = 0;
        for (const auto& call : m_launcher.calls())
            count += call.program == program;
        return count;
    }

    // Declared before the controller, so it is built first and destroyed last: the fake is there
    // for the controller's whole life.
    FakeProcessLauncher m_launcher;
    HX::MainController m_controller;
};

TEST_F(MainControllerReboot, OutcomesFollowWhatTheToolsAnswer)
{
    const Tool T = Tool::True, F = Tool::False, X = Tool::Fails;
    const Row rows[] = {
        {"plain restart", false, X, X, X, X, X, "", 0, true, true},
        {"plain restart refused", false, X, X, X, X, X, "", 1, false, true},
        {"shutdown missing", false, X, X, X, X, X, "", std::nullopt, false, true},
        {"fdesetup cannot run: no reboot now", true, X, X, X, X, X, "k", 0, false, false},
        {"FileVault off: plain restart", true, F, X, X, X, X, "k", 0, true, true},
        {"no recovery key on the Mac", true, T, F, X, X, X, "k", 0, true, true},
        {"no support for it", true, T, T, F, X, X, "k", 0, true, true},
        {"no escrowed key", true, T, T, T, X, X, "", 0, true, true},
        {"escrowed key not valid", true, T, T, T, F, X, "k", 0, true, true},
        {"validation cannot run", true, T, T, T, X, X, "k", 0, false, false},
        {"authenticated restart", true, T, T, T, T, T, "k", 0, true, false},
        {"authenticated restart fails", true, T, T, T, T, X, "k", 0, true, true},
        {"falls back, and the restart fails", true, F, X, X, X, X, "k", 3, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The launcher is shared by all rows, so its record is emptied to make the counts below
        // belong to one row.
        m_launcher.clearCalls();
        m_launcher.setResult(kFdesetup, {"status", "-extended"}, FakeProcessLauncher::exited("Volume is HFS+.\n"));
        m_launcher.setResult(kFdesetup, {"isactive"}, answer(row.active));
        m_launcher.setResult(kFdesetup, {"haspersonalrecoverykey"}, answer(row.hasKey));
        m_launcher.setResult(kFdesetup, {"supportsauthrestart"}, answer(row.supports));
        m_launcher.setResult(kFdesetup, {"validaterecovery", "-inputplist"}, answer(row.validates));
        // Unlike the questions above, this command is given no text to answer with: it either
        // exits or cannot be started.
        m_launcher.setResult(kFdesetup, {"authrestart", "-inputplist"},
                             row.authRestart == Tool::Fails ? FakeProcessLauncher::failedToStart()
                                                            : FakeProcessLauncher::exited());
        // An unset exit code and a non-zero one are different failures, "shutdown missing" against
        // "plain restart refused", yet both must make rebootNow return false.
        m_launcher.setResult(kShutdown, {"-r", "now"},
                             row.shutdownExit ? FakeProcessLauncher::exited({}, *row.shutdownExit)
                                              : FakeProcessLauncher::failedToStart());
        const QByteArray key = row.escrowedKey;
        // The lambda owns a copy of the key, so the source stays valid after this iteration's
        // local is gone.
        m_controller.setPersonalRecoveryKeySource([key] { return key; });

        // True means that one of the two tools took the restart on: in "authenticated restart" it
        // is true although shutdown is not called.
        EXPECT_EQ(m_controller.rebootNow(row.authenticationRequired), row.expected);
        // An attempt counts even when the program cannot be started, which is why "shutdown
        // missing" still expects one call.
        EXPECT_EQ(callsOf(kShutdown), row.shutdownRuns ? 1 : 0);
        // A plain restart must not ask fdesetup anything, although answers for it were set up.
        if (!row.authenticationRequired) {
            EXPECT_EQ(callsOf(kFdesetup), 0);
        }
    }
}

TEST_F(MainControllerReboot, TheRecoveryKeyTravelsOnStandardInputOnly)
{
    // Answering "true" to each fdesetup command carries the chain through to authrestart, so both
    // commands that take the key are reached.
    m_launcher.setHandler([](const FakeProcessLauncher::Call& call) {
        return call.program == kFdesetup ? FakeProcessLauncher::exited("true\n") : FakeProcessLauncher::exited();
    });
    m_controller.setPersonalRecoveryKeySource([] { return QByteArray("<plist>secret-key</plist>"); });
    EXPECT_TRUE(m_controller.rebootNow(true));
    int withKey = 0;
    for (const auto& call : m_launcher.calls()) {
        // Command-line arguments can show up in process listings, so the key must be in none of
        // them; joining them searches all at once.
        EXPECT_FALSE(call.arguments.join(' ').contains("secret-key"));
        // Standard input is optional in a recorded call, so its presence is tested before its
        // content.
        if (call.standardInput && call.standardInput->contains("secret-key"))
            ++withKey;
    }
    EXPECT_EQ(withKey, 2); // validaterecovery and authrestart
    EXPECT_EQ(callsOf(kShutdown), 0);
}

TEST_F(MainControllerReboot, AShutdownDuringThePauseStartsNoRestart)
{
    m_launcher.setDefaultResult(FakeProcessLauncher::exited());
    m_controller.setRebootPauseForTests(std::chrono::milliseconds(3000));
    // The request is already set when rebootNow begins, so the 3000 ms pause must end without
    // shutdown being started, and the result is false.
    setShutdownRequested();
    EXPECT_FALSE(m_controller.rebootNow(false));
    EXPECT_TRUE(m_launcher.calls().isEmpty());
    // The flag belongs to the process, not to the fixture, and would reach later tests. The checks
    // above are EXPECTs, so this line runs even when they fail.
    clearShutdownRequestedForTest();
}

TEST_F(MainControllerReboot, UnderTheTestSwitchOnlyTheSignalComes)
{
    m_controller.setFullRebootPathForTests(false);
    QSignalSpy reboot(&m_controller, &HX::MainController::qa_rebootNow);
    EXPECT_TRUE(m_controller.rebootNow(true));
    // The forced failure changes the result only: the signal is still emitted, which makes two
    // signals for one true and one false.
    m_controller.setRebootFailureForTests(true);
    EXPECT_FALSE(m_controller.rebootNow(false));
    EXPECT_EQ(reboot.count(), 2);
    EXPECT_TRUE(m_launcher.calls().isEmpty());
}

TEST_F(MainControllerReboot, TheCatalogReachesThePolicyManagerAndTheRestartThroughTheController)
{
    HX::Catalog* catalog = HX::Catalog::instance();
    // The fixture's controller is what should have set these hooks; they are checked first because
    // the lines below call through them.
    ASSERT_TRUE(CatalogTestAccess::newPolicyHook(*catalog) && CatalogTestAccess::blockerScriptHook(*catalog) && CatalogTestAccess::rebootHook(*catalog));
    QDir().mkpath(PolicyManager::policyFolder());
    // The script itself is not executed: the fake answers 3 for whatever is launched, and that
    // exit code is what makes the blocker hook return true.
    m_launcher.setDefaultResult(FakeProcessLauncher::exited({}, 3));
    const QVariantMap blocker{{"bundle_id", "com.halvex.policy.blocker_script"},
                              {"fsId", 4},
                              {"script", "#!/bin/sh\nexit 3\n"},
                              {"scriptExtension", "sh"}};
    CatalogTestAccess::newPolicyHook(*catalog)({blocker});
    EXPECT_TRUE(CatalogTestAccess::blockerScriptHook(*catalog)(true));
    // An empty list replaces the earlier one. The launcher would still answer 3, so the false
    // below comes from the policy being gone.
    CatalogTestAccess::newPolicyHook(*catalog)({});
    EXPECT_FALSE(CatalogTestAccess::blockerScriptHook(*catalog)(true));

    // On the full path shutdown would get the default exit code 3 and the hook would return false;
    // the signal shows the call arriving without that.
    m_controller.setFullRebootPathForTests(false);
    QSignalSpy reboot(&m_controller, &HX::MainController::qa_rebootNow);
    EXPECT_TRUE(CatalogTestAccess::rebootHook(*catalog)(false));
    EXPECT_EQ(reboot.count(), 1);
}

TEST(MainControllerSettings, ALocalhostWebServiceMeansTheConfiguredServer)
{
    HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
    {
        // The lock covers just the write and is released at the closing brace, before any
        // controller runs.
        QMutexLocker lock(&HX::PrefManager::configLock());
        prefs->server = QStringLiteral("mdm.example.org");
    }
    // The clients are process-wide: they get back what they had.
    VPPRestClient* vpp = HX::HXSingleton<VPPRestClient>::instance();
    HXDidadRestClient* didad = HXDidadRestClient::instance();
    HX::DjangoService* django = HX::HXSingleton<HX::DjangoService>::instance();
    ClientSecurity* identity = HX::HXSingleton<ClientSecurity>::instance();
    struct Saved {
        QString host;
        int port;
        QString secret;
    };
    const Saved savedVpp{vpp->host(), vpp->port(), vpp->sharedSecret()};
    const Saved savedDidad{didad->host(), didad->port(), didad->sharedSecret()};
    gpb_server::DjangoServerData savedDjango;
    savedDjango.set_host(django->host().toStdString());
    savedDjango.set_server_ssl_port(django->port());
    savedDjango.set_shared_secret(django->sharedSecret().toStdString());
    const quint16 savedRestPort = identity->restPort();
    // The undo runs in a destructor, so the clients are restored however the test is left. It is
    // declared before the controller and therefore runs after the controller is destroyed.
    struct Restore {
        std::function<void()> undo;
        ~Restore() { undo(); }
    } restore{[&] {
        vpp->configure(savedVpp.host, savedVpp.port, savedVpp.secret, false);
        didad->configure(savedDidad.host, savedDidad.port, savedDidad.secret, false);
        django->setConfiguration(savedDjango);
        identity->setRestPort(savedRestPort);
    }};

    HX::MainController controller;
    struct Case {
        const char* host;
        const char* applied;
    };
    const Case cases[] = {
        {"localhost", "mdm.example.org"},
        {"127.0.0.1", "mdm.example.org"},
        {"LOCALHOST", "LOCALHOST"},
        {"localhost.example.org", "localhost.example.org"},
        {"web.example.org", "web.example.org"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        gpb_server::DjangoServerData settings;
        settings.set_host(c.host);
        settings.set_server_ssl_port(0x10000 + 8443); // only the low 16 bits count
        settings.set_shared_secret("s3cret");
        controller.mdmSettingsChanged(settings);
        EXPECT_EQ(HX::HXSingleton<VPPRestClient>::instance()->host(), QLatin1String(c.applied));
        EXPECT_EQ(HXDidadRestClient::instance()->host(), QLatin1String(c.applied));
        EXPECT_EQ(HX::HXSingleton<HX::DjangoService>::instance()->host(), QLatin1String(c.applied));
        // The value sent is 65536 + 8443 = 73979; kept in 16 bits it becomes 8443.
        EXPECT_EQ(HX::HXSingleton<ClientSecurity>::instance()->restPort(), 8443);
    }
}

} // namespace
