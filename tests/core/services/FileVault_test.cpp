/*
 * Runs the FileVault queries and the authenticated restart against a fake process launcher that
 * returns prepared results for fdesetup, keyed by program and arguments. Each query turns the
 * tool's text into a bool and reports through an optional ok flag whether that answer can be
 * relied on. The launcher also records its calls, which lets the tests check timeouts, standard
 * input and queries that were skipped.
 */
#include "core/services/FileVault.h"

#include "support/FakeProcessLauncher.h"
#include "support/LogFile.h"

#include <gtest/gtest.h>

namespace {

const QString kTool = QStringLiteral("/usr/bin/fdesetup");
const QList<QString> kExtended{QStringLiteral("status"), QStringLiteral("-extended")};

TEST(FileVaultQueries, EnabledFromTheStatusText)
{
    hxtest::FakeProcessLauncher tool;
    // The text is matched with its case: "FileVault is on." reads as disabled, yet ok stays true
    // because the tool did finish. A run that timed out gives false for both, even though its
    // partial output says On.
    const struct {
        const char* name;
        hxtest::FakeProcessLauncher::Result run;
        bool enabled;
        bool ok;
    } rows[] = {
        {"on", hxtest::FakeProcessLauncher::exited("FileVault is On.\n"), true, true},
        {"off", hxtest::FakeProcessLauncher::exited("FileVault is Off.\n"), false, true},
        {"case matters", hxtest::FakeProcessLauncher::exited("FileVault is on.\n"), false, true},
        {"did not finish", hxtest::FakeProcessLauncher::timedOut("FileVault is On.\n"), false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        tool.setResult(kTool, {QStringLiteral("status")}, row.run);
        // The flag starts as the opposite of the expected value, so a query that left it unwritten
        // would fail the row.
        bool ok = !row.ok;
        EXPECT_EQ(HX::fdeIsEnabled(&ok), row.enabled);
        EXPECT_EQ(ok, row.ok);
    }
    EXPECT_EQ(tool.calls().first().timeoutMs, 30000);
}

TEST(FileVaultQueries, ApfsCheckAndEncryptionInProgress)
{
    hxtest::FakeProcessLauncher tool;
    hxtest::LogFile log(FATAL);
    bool ok = false;
    // A timed-out run is normally a failure, but output that reports encryption in progress is
    // accepted: ok is true and nothing is logged.
    tool.setResult(kTool, kExtended, hxtest::FakeProcessLauncher::timedOut("Encryption in progress: 40%\nVolume is APFS.\n"));
    EXPECT_TRUE(HX::fdeIsAPFS(&ok));
    EXPECT_TRUE(ok) << "a busy extended status still counts";
    EXPECT_TRUE(log.messages().isEmpty());

    // Without the progress text the same timeout clears ok and logs one line, while the answer is
    // still true. Callers therefore have to look at ok and not only at the result.
    tool.setResult(kTool, kExtended, hxtest::FakeProcessLauncher::timedOut("Volume is APFS.\n"));
    EXPECT_TRUE(HX::fdeIsAPFS(&ok)) << "the partial output is still searched";
    EXPECT_FALSE(ok);
    EXPECT_EQ(log.messages(), QStringList{QStringLiteral(
        "FATAL [fdesetup] Failed to read output from fdesetup with params: status, -extended")});
}

// The extended status is asked first. On APFS the answer is false with ok true, and the prepared
// "true" for supportsauthrestart is not used, so one call is recorded. On HFS+ the second query
// runs and decides, and its timeout clears ok.
TEST(FileVaultQueries, AuthRestartSkipsTheQueryOnApfs)
{
    hxtest::FakeProcessLauncher tool;
    tool.setResult(kTool, kExtended, hxtest::FakeProcessLauncher::exited("Volume is APFS.\n"));
    tool.setResult(kTool, {QStringLiteral("supportsauthrestart")}, hxtest::FakeProcessLauncher::exited("true"));
    bool ok = false;
    EXPECT_FALSE(HX::fdeSupportAuthRestart(&ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ(tool.calls().size(), 1);

    tool.setResult(kTool, kExtended, hxtest::FakeProcessLauncher::exited("Volume is HFS+.\n"));
    EXPECT_TRUE(HX::fdeSupportAuthRestart(&ok));
    EXPECT_TRUE(ok);
    tool.setResult(kTool, {QStringLiteral("supportsauthrestart")}, hxtest::FakeProcessLauncher::timedOut("true"));
    EXPECT_FALSE(HX::fdeSupportAuthRestart(&ok));
    EXPECT_FALSE(ok);
}

} // namespace

namespace {

using Fake = hxtest::FakeProcessLauncher;

// The table drives queries of the same signature through four cases: true, false, timed out, and a
// null ok pointer, which has to be accepted. The text "true" counts with or without its newline,
// but not when the run timed out.
TEST(FileVaultQueries, TrueAnswersFromEachQuery)
{
    Fake tool;
    const struct {
        const char* argument;
        bool (*query)(bool*);
    } rows[] = {
        {"isactive", &HX::fdeIsActive},
        {"haspersonalrecoverykey", &HX::fdeHasPersonalRecoveryKey},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.argument);
        bool ok = false;
        tool.setResult(kTool, {row.argument}, Fake::exited("true\n", 1)); // the exit code plays no part
        EXPECT_TRUE(row.query(&ok));
        EXPECT_TRUE(ok);
        tool.setResult(kTool, {row.argument}, Fake::exited("false\n"));
        EXPECT_FALSE(row.query(&ok));
        EXPECT_TRUE(ok);
        tool.setResult(kTool, {row.argument}, Fake::timedOut("true"));
        EXPECT_FALSE(row.query(&ok));
        EXPECT_FALSE(ok);
        EXPECT_FALSE(row.query(nullptr));
    }
    tool.setResult(kTool, {"hasinstitutionalrecoverykey"}, Fake::exited("true"));
    EXPECT_TRUE(HX::fdeHasInstitutionalRecoveryKey());
    tool.setResult(kTool, {"hasinstitutionalrecoverykey"}, Fake::failedToStart());
    EXPECT_FALSE(HX::fdeHasInstitutionalRecoveryKey());
}

// The recovery key travels inside the plist, so both commands must pass it as UTF-8 on standard
// input. Arguments can be seen in process listings, which is why neither they nor the log may
// contain it.
TEST(FileVaultRecoveryKey, KeyGoesToStandardInputOnlyAndIsNeverLogged)
{
    Fake tool;
    hxtest::LogFile log;
    const QString plist = "<plist><dict><key>Password</key><string>ABCD-SECRET-1234</string></dict></plist>";
    tool.setResult(kTool, {"validaterecovery", "-inputplist"}, Fake::exited("true\n"));
    bool ok = false;
    EXPECT_TRUE(HX::fdeValidatePersonalRecoverKey(plist, &ok));
    EXPECT_TRUE(ok);
    tool.setResult(kTool, {"authrestart", "-inputplist"}, Fake::timedOut());
    EXPECT_FALSE(HX::fdeAuthRestart(plist));

    // The count is asserted before the loop, since with no recorded calls the loop would pass
    // without checking anything.
    ASSERT_EQ(tool.calls().size(), 2);
    for (const Fake::Call& call : tool.calls()) {
        EXPECT_EQ(call.standardInput, plist.toUtf8());
        EXPECT_FALSE(call.arguments.join(' ').contains("SECRET"));
    }
    for (const QString& line : log.messages())
        EXPECT_FALSE(line.contains("SECRET")) << line.toStdString();
    EXPECT_EQ(log.containing("[fdeAuthRestart] Perform authenticated restart.").size(), 1);
}

// Success here is a finished run with exit code 0 and no output. The refused row has both an error
// text and exit code 11, so it does not show which of the two decides.
TEST(FileVaultRecoveryKey, AuthRestartSucceedsOnlyWhenTheToolTookIt)
{
    Fake tool;
    const struct {
        const char* name;
        Fake::Result run;
        bool restarted;
    } rows[] = {
        {"accepted", Fake::exited(""), true},
        {"refused the key", Fake::exited("Error: authentication failed\n", 11), false},
        {"did not finish", Fake::timedOut(), false},
        {"not there", Fake::failedToStart(), false},
    };
    for (const auto& row : rows) {
        tool.setResult(kTool, {"authrestart", "-inputplist"}, row.run);
        EXPECT_EQ(HX::fdeAuthRestart("<plist/>"), row.restarted) << row.name;
    }
}

TEST(FileVaultQueries, FakeErrorSwitchFailsEveryRunWithoutStartingIt)
{
    Fake tool;
    // This default text would satisfy both queries, so the false answers and the empty call list
    // can come only from the switch.
    tool.setDefaultResult(Fake::exited("true FileVault is On."));
    HX::g_fdeSetupFakeError = true;
    bool ok = true;
    EXPECT_FALSE(HX::fdeIsEnabled(&ok));
    EXPECT_FALSE(ok);
    EXPECT_FALSE(HX::fdeValidatePersonalRecoverKey("<plist/>", &ok));
    EXPECT_TRUE(tool.calls().isEmpty());
}

} // namespace
