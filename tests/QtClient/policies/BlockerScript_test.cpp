// The blocker script: how it is written and run (for real, through the fake launcher's hand),
// what its exit code means, the five-minute cache and the record it keeps.
#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/policies/PolicyManager.h"

#include "core/foundation/ProcessFlags.h"

#include "halvex/hx_gpb/HXClientMessages.pb.h"

#include "support/FakeProcessLauncher.h"
#include "support/LogFile.h"
#include "support/RunProgram.h"
#include "support/TestRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using Fake = hxtest::FakeProcessLauncher;

const long kStart = 1'800'000'000;

class BlockerScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(PolicyManager::policyFolder());
        qputenv("HXCLD_KIOSK_SETTINGS_PATH", hxtest::tempPath("custom/settings.json").toUtf8());
        setUnitTestCurrentTime(kStart);
        // Runs the written script for real and notes what the daemon left on disk for it.
        launcher.setHandler([this](const Fake::Call& call) {
            struct stat file {}, folder {};
            ::stat(call.program.toLocal8Bit().constData(), &file);
            ::stat(QFileInfo(call.program).absolutePath().toLocal8Bit().constData(), &folder);
            seen.append({call, file.st_mode & 07777, folder.st_mode & 07777});
            if (answer)
                return *answer;
            QByteArray out;
            QMap<QString, QString> environment = call.environment;
            const int code = hxtest::runProgram(call.program, call.arguments, &out, nullptr, 20000, {}, environment);
            return Fake::exited(out, code);
        });
    }

    void setPolicy(const QVariantMap& fields, int fsId = 4)
    {
        QVariantMap map = fields;
        map.insert("bundle_id", "com.halvex.policy.blocker_script");
        map.insert("fsId", fsId);
        manager.newPolicy(Policy::fromVariant({map}));
    }
    void setShellScript(const QString& body, int fsId = 4) { setPolicy({{"script", "#!/bin/sh\n" + body}, {"scriptExtension", "sh"}}, fsId); }

    struct Seen {
        Fake::Call call;
        mode_t fileMode;
        mode_t folderMode;
    };
    QList<Seen> seen;
    std::optional<Fake::Result> answer;
    Fake launcher;
    PolicyManager manager;
};

TEST_F(BlockerScriptTest, ScriptRunsPrivatelyWithItsArgumentsAndEnvironmentAndIsDeleted)
{
    setPolicy({{"script", "#!/bin/sh\n[ \"$1\" = one ] && [ \"$2\" = 'two words' ] && [ \"$COLOUR\" = blue ] && exit 0\nexit 9\n"},
               {"scriptExtension", "sh"},
               {"arguments", QVariantList{"one", "two words"}},
               {"environment", QVariantMap{{"COLOUR", "blue"}}}});
    EXPECT_FALSE(manager.executeBlockerScript(true));
    ASSERT_EQ(seen.size(), 1);
    const Seen& run = seen[0];
    EXPECT_EQ(QFileInfo(run.call.program).fileName(), "blocker_script.sh");
    EXPECT_EQ(QFileInfo(QFileInfo(run.call.program).absolutePath()).absolutePath(), PolicyManager::policyFolder());
    EXPECT_EQ(run.fileMode, mode_t(0755));
    EXPECT_EQ(run.folderMode, mode_t(0700));
    EXPECT_EQ(run.call.timeoutMs, 30000);
    EXPECT_FALSE(QFile::exists(run.call.program));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(run.call.program).absolutePath()));
}

TEST_F(BlockerScriptTest, ExitCodesAndRunFailuresDecideBlocked)
{
    struct Case {
        const char* name;
        std::optional<Fake::Result> result;
        QString body;
        bool blocked;
    };
    const Case cases[] = {
        {"exit 0", std::nullopt, "exit 0\n", false},
        {"exit 3", std::nullopt, "exit 3\n", true},
        {"timed out", Fake::timedOut(), "sleep 60\n", true},
        {"failed to start", Fake::failedToStart(), "exit 0\n", true},
        {"crashed", Fake::Result{HX::ProcessResult::Outcome::Signalled, -1, 11, 0, {}, {}, {}}, "exit 0\n", true},
    };
    for (const Case& c : cases) {
        answer = c.result;
        setShellScript(c.body);
        EXPECT_EQ(manager.executeBlockerScript(true), c.blocked) << c.name;
    }
}

TEST_F(BlockerScriptTest, RunnerCodesForRunsThatGaveNoExitCode)
{
    gpb_client::FileToExecute options;
    options.set_id(1);
    options.set_wait(true);
    options.set_wait_seconds(30);
    const QByteArray script = "#!/bin/sh\nexit 0\n";
    const QString path = PolicyManager::policyFolder() + "/x.sh";
    const std::pair<Fake::Result, int> cases[] = {
        {Fake::timedOut(), HX::FilesetContainer::kScriptTimedOut},
        {Fake::failedToStart(), HX::FilesetContainer::kScriptFailedToStart},
        {Fake::Result{HX::ProcessResult::Outcome::Signalled, -1, 9, 0, {}, {}, {}}, HX::FilesetContainer::kScriptCrashed},
        {Fake::exited({}, 7), 7},
    };
    for (const auto& [result, code] : cases) {
        answer = result;
        EXPECT_EQ(HX::FilesetContainer::executeScriptFromTemp(path, 1, options, script.constData(), script.size(),
                                                              PListDocument()),
                  code);
    }
    EXPECT_EQ(QDir(PolicyManager::policyFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

TEST_F(BlockerScriptTest, ScriptThatCannotBeWrittenCountsAsNotBlockedAndIsLogged)
{
    hxtest::LogFile log;
    setShellScript("exit 3\n");
    QSignalSpy ran(&manager, &PolicyManager::qa_blocker_script_run);
    // A file where the policy folder should be: neither folder nor script can be made.
    QDir(PolicyManager::policyFolder()).removeRecursively();
    QFile blocker(PolicyManager::policyFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    EXPECT_FALSE(manager.executeBlockerScript(true));
    EXPECT_EQ(ran.count(), 0);
    EXPECT_TRUE(manager.policyInfo().empty());
    EXPECT_EQ(log.containing("PolicyManager::executeBlockerScript: Failed to run blocker script:").size(), 1);
}

TEST_F(BlockerScriptTest, ResultIsCachedForFiveMinutesUnlessForcedOrANewPolicyCame)
{
    setShellScript("exit 0\n");
    manager.executeBlockerScript(false);
    setUnitTestCurrentTime(kStart + 240);
    manager.executeBlockerScript(false);
    EXPECT_EQ(seen.size(), 1);
    setUnitTestCurrentTime(kStart + 300);
    manager.executeBlockerScript(false);
    EXPECT_EQ(seen.size(), 2);
    manager.executeBlockerScript(true);
    EXPECT_EQ(seen.size(), 3);
    setShellScript("exit 0\n");
    manager.executeBlockerScript(false);
    EXPECT_EQ(seen.size(), 4);
    manager.clearBlockerScriptCache();
    manager.executeBlockerScript(false);
    EXPECT_EQ(seen.size(), 5);
}

TEST_F(BlockerScriptTest, ClockSetBackKeepsTheCachedResult)
{
    setShellScript("exit 5\n");
    setUnitTestCurrentTime(kStart + 1000);
    EXPECT_TRUE(manager.executeBlockerScript(false));
    answer = Fake::exited({}, 0);
    setUnitTestCurrentTime(kStart);
    EXPECT_TRUE(manager.executeBlockerScript(false));
    setUnitTestCurrentTime(kStart + 1299);
    EXPECT_TRUE(manager.executeBlockerScript(false));
    EXPECT_EQ(seen.size(), 1);
    setUnitTestCurrentTime(kStart + 1300);
    EXPECT_FALSE(manager.executeBlockerScript(false));
}

TEST_F(BlockerScriptTest, RecordChangesOnlyWithTheBlockedState)
{
    QSignalSpy changed(&manager, &PolicyManager::policyChanged);
    QSignalSpy ran(&manager, &PolicyManager::qa_blocker_script_run);
    setShellScript("exit 0\n");
    manager.executeBlockerScript(true);
    ASSERT_EQ(manager.policyInfo().size(), 1u);
    HXIPolicy record = manager.policyInfo()[0];
    EXPECT_EQ(record.value("payload"), "Blocker script");
    EXPECT_FALSE(record.contains("policy_type"));
    EXPECT_FALSE(record.getIs_active());
    EXPECT_EQ(record.getFileset_id(), 4);
    EXPECT_EQ(changed.count(), 1);

    answer = Fake::exited({}, 3);
    setUnitTestCurrentTime(kStart + 10);
    manager.executeBlockerScript(true);
    EXPECT_TRUE(manager.policyInfo()[0].getIs_active());
    EXPECT_EQ(changed.count(), 2);
    const QDateTime changedAt = manager.policyInfo()[0].getLast_update();

    setUnitTestCurrentTime(kStart + 20);
    manager.executeBlockerScript(true);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(manager.policyInfo()[0].getLast_update(), changedAt);
    EXPECT_EQ(ran.count(), 3);
}

TEST_F(BlockerScriptTest, PayloadMovedToAnotherFilesetReplacesTheRecord)
{
    setShellScript("exit 0\n", 4);
    manager.executeBlockerScript(true);
    setShellScript("exit 0\n", 6);
    QSignalSpy changed(&manager, &PolicyManager::policyChanged);
    manager.executeBlockerScript(true);
    ASSERT_EQ(manager.policyInfo().size(), 1u);
    EXPECT_EQ(manager.policyInfo()[0].getFileset_id(), 6);
    EXPECT_EQ(manager.policyInfo()[0].value("payload"), "Blocker script");
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(BlockerScriptTest, UnusablePayloadsRemoveTheRecordAndSayWhy)
{
    struct Case {
        const char* name;
        QVariantMap fields;
        bool empty;
        bool incompatible;
    };
    const Case cases[] = {
        {"extension in capitals", {{"script", "#!/bin/sh\nexit 1\n"}, {"scriptExtension", "SH"}}, false, true},
        {"neither script nor extension", {{"arguments", QVariantList{"x"}}}, true, true},
        {"script without extension", {{"script", "exit 1"}}, false, true},
        {"empty script", {{"script", ""}, {"scriptExtension", "py"}}, true, false},
    };
    for (const Case& c : cases) {
        const hxtest::LogFile log(101, QString::fromLatin1(c.name).replace(' ', '_') + ".log");
        // A new payload replaces the held one key by key; start from none.
        manager.newPolicy(Policy());
        setPolicy(c.fields);
        manager.updateBlockerScriptRestriction(HXIPolicy::EPayload::BlockerScript, true, 4);
        ASSERT_EQ(manager.policyInfo().size(), 1u) << c.name;
        QSignalSpy changed(&manager, &PolicyManager::policyChanged);
        seen.clear();
        EXPECT_FALSE(manager.executeBlockerScript(true)) << c.name;
        EXPECT_TRUE(seen.isEmpty()) << c.name;
        EXPECT_TRUE(manager.policyInfo().empty()) << c.name;
        EXPECT_EQ(log.containing("Provided script is empty").size(), c.empty ? 1 : 0) << c.name;
        EXPECT_EQ(log.containing("Provided script is incompatible, extension: ").size(), c.incompatible ? 1 : 0)
            << c.name;
    }
}

TEST_F(BlockerScriptTest, NoPayloadLogsNothing)
{
    hxtest::LogFile log;
    EXPECT_FALSE(manager.executeBlockerScript(true));
    EXPECT_TRUE(log.containing("PolicyManager::executeBlockerScript").isEmpty());
}

} // namespace
