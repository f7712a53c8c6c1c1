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
    tool.setResult(kTool, kExtended, hxtest::FakeProcessLauncher::timedOut("Encryption in progress: 40%\nVolume is APFS.\n"));
    EXPECT_TRUE(HX::fdeIsAPFS(&ok));
    EXPECT_TRUE(ok) << "a busy extended status still counts";
    EXPECT_TRUE(log.messages().isEmpty());

    tool.setResult(kTool, kExtended, hxtest::FakeProcessLauncher::timedOut("Volume is APFS.\n"));
    EXPECT_TRUE(HX::fdeIsAPFS(&ok)) << "the partial output is still searched";
    EXPECT_FALSE(ok);
    EXPECT_EQ(log.messages(), QStringList{QStringLiteral(
        "FATAL [fdesetup] Failed to read output from fdesetup with params: status, -extended")});
}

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
