// Root runs a revision's script only when no other account could change it, and an account
// that owns a folder on the script's path can: it may rename the script away and put its own
// in its place. Every folder above the script counts, not only the script itself.
#include "QtClient/fileset/File.h"

#include "core/foundation/ProcessLauncher.h"

#include "halvex/hx_gpb/HXClientMessages.pb.h"

#include "support/LogFile.h"
#include "support/TestRoot.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

TEST(ScriptFolderOwnership, RootRunsNoScriptBelowAFolderAnotherAccountOwns)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a folder another owner";
    HX::File::setQARootPath(hxtest::tempPath(QStringLiteral("logs")));
    gpb_client::FileToExecute options;
    options.set_id(5);
    options.set_wait(true);
    options.set_wait_seconds(20);
    struct Row {
        const char* name;
        const char* ownedByNobody; // below the row's folder; empty: every folder root's
        bool runs;
    };
    const Row rows[] = {
        {"every folder root's", "", true},
        {"the script's own folder another account's", "a/b", false},
        {"a folder two levels up another account's", "a", false},
    };
    int n = 0;
    for (const Row& row : rows) {
        const QString top = hxtest::tempPath(QStringLiteral("ownership-%1").arg(++n));
        const QString folder = top + QStringLiteral("/a/b/");
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const QString& path : {top, top + "/a", top + "/a/b"})
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0755), 0);
        const QString path = folder + QStringLiteral("postflight.sh");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho ran >> \"$(dirname \"$0\")/ran.txt\"\n");
        file.close();
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0755), 0);
        if (*row.ownedByNobody) {
            ASSERT_EQ(::chown(QFile::encodeName(top + "/" + row.ownedByNobody).constData(), kNobody, kNobody), 0);
        }
        HX::ProcessLauncher::allowInTests(path);
        HX::File script(4711, 5, 99, QStringLiteral("postflight.sh"), 0, 0, 0, 0, 0, 0, 0, 0, 0, accessRecord{},
                        HX::File::kExecutableFlag, {});
        script.targetPath = path;

        hxtest::LogFile log;
        const int result = script.executeScript(options);
        if (row.runs) {
            EXPECT_EQ(result, 0) << row.name;
            EXPECT_TRUE(QFile::exists(folder + "ran.txt")) << row.name;
            continue;
        }
        EXPECT_EQ(result, HX::File::kScriptFailedToStart) << row.name;
        EXPECT_FALSE(QFile::exists(folder + "ran.txt")) << row.name;
        EXPECT_EQ(log.containing("Refusing to run the script " + path).size(), 1) << row.name;
    }
}

} // namespace
