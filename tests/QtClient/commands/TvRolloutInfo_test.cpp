// The TeamViewer rollout record: the split of the rollout file, the braces of the request id,
// which candidate file decides, and the permission from the configuration.
#include "QtClient/settings/PrefManager.h"
#include "QtClient/commands/TvRolloutInfo.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/SystemRoot.h"

#include "support/LogFile.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include <QDir>
#include <QMutexLocker>

#include <gtest/gtest.h>

namespace {

using HX::TvRolloutInfo;

// The result is handed to getRolloutInfo as a candidate path, so each case goes through opening
// and reading a real file.
QString rollout(const QString& name, const QByteArray& content)
{
    return hxtest::writeTempFile(name, content);
}

TEST(TvRolloutInfo, FileContentGivesTheRecord)
{
    // The braces go only as a pair: "{ab-cd}" gives ab-cd, while "{ab-cd" keeps its brace. The
    // first field gets an "r" in front even when it is empty, so ",," still counts as three fields
    // and gives "r". The split ignores braces: "1,{a,b},KEY" falls into four parts and is refused,
    // and a refused record leaves the other three values empty.
    const struct {
        const char* name;
        QByteArray content;
        const char* remote;
        const char* request;
        const char* key;
        const char* status;
    } rows[] = {
        {"braced request id", "123456789,{ab-cd},KEY-1", "r123456789", "ab-cd", "KEY-1", "ok"},
        {"open brace only", "1,{ab-cd,KEY", "r1", "{ab-cd", "KEY", "ok"},
        {"line break kept", "1,2,KEY\n", "r1", "2", "KEY\n", "ok"},
        {"empty fields count", ",,", "r", "", "", "ok"},
        {"comma inside braces", "1,{a,b},KEY", "", "", "", "error_invalid_rollout_file"},
        {"two fields", "1,2", "", "", "", "error_invalid_rollout_file"},
    };
    for (const auto& row : rows) {
        const TvRolloutInfo info = TvRolloutInfo::getRolloutInfo(true, {rollout("rollout.tv13", row.content)});
        EXPECT_EQ(info.remotecontrol_id, row.remote) << row.name;
        EXPECT_EQ(info.request_id, row.request) << row.name;
        EXPECT_EQ(info.rollout_key, row.key) << row.name;
        EXPECT_EQ(info.status, row.status) << row.name;
    }
}

TEST(TvRolloutInfo, FirstFileThatOpensDecides)
{
    hxtest::LogFile log;
    const QString missing = hxtest::tempPath("missing.tv13");
    const QString bad = rollout("bad.tv13", "only-one-field");
    const QString good = rollout("good.tv13", "1,2,3");
    // The empty name and the missing path are passed over, and the third candidate decides.
    EXPECT_EQ(TvRolloutInfo::getRolloutInfo(true, {QString(), missing, good}).status, "ok");
    // Counted before the last call of this test, which tries the same missing path again.
    EXPECT_EQ(log.containing("[TV Rollout] Cannot open TV rollout file " + missing + ": ").size(), 1);
    // A file that opens but does not parse ends the search: the valid one after it does not rescue
    // the result.
    EXPECT_EQ(TvRolloutInfo::getRolloutInfo(true, {bad, good}).status, "error_invalid_rollout_file");
    EXPECT_EQ(log.containing("[TV Rollout] Invalid rollout file format").size(), 1);
    EXPECT_EQ(TvRolloutInfo::getRolloutInfo(true, {missing}).status, "error_no_rollout_file");
}

TEST(TvRolloutInfo, PermissionComesFromTheConfiguration)
{
    const QString host = HX::systemPath("/Library/Application Support/TeamViewer Host/rolloutfile.tv13");
    QDir().mkpath(QFileInfo(host).absolutePath());
    QFile file(host);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("7,{r},k");
    // The object stays in scope, so without this close the buffered bytes might not be on disk
    // when getRolloutInfo opens the file.
    file.close();

    HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
    const struct {
        bool managed;
        bool prompt;
        const char* status;
    } rows[] = {{true, false, "ok"}, {false, false, "error_no_permission"}, {true, true, "error_no_permission"}};
    for (const auto& row : rows) {
        {
            // The inner block releases the lock before getRolloutInfo runs, so that call does not
            // start with configLock held by this thread.
            QMutexLocker lock(&HX::PrefManager::configLock());
            prefs->vncManaged = row.managed;
            prefs->vncPromptClient = row.prompt;
        }
        const TvRolloutInfo info = TvRolloutInfo::getRolloutInfo();
        EXPECT_EQ(info.status, row.status);
        // The text is compared as a QString because == on two char pointers would compare
        // addresses. A granted record carries all four entries, here "7,{r},k" as r7, r and k; a
        // refused one carries the status alone, without empty entries for the rest.
        if (QString(row.status) == "ok")
            EXPECT_EQ(info.toVariantMap(), (QVariantMap{{"remotecontrol_id", "r7"}, {"request_id", "r"},
                                                        {"rollout_key", "k"}, {"status", "ok"}}));
        else
            EXPECT_EQ(info.toVariantMap(), (QVariantMap{{"status", row.status}}));
    }
}

} // namespace
