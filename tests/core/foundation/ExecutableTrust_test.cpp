// Which program files root may run, walked link by link from "/", and the launcher starting
// exactly the file that was judged, whatever its path leads to afterwards.
#include "core/foundation/ExecutableTrust.h"
#include "core/foundation/ProcessLauncher.h"

#include "support/TestRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr unsigned kNobody = 65534;

void write(const QString& path, const QByteArray& text, mode_t mode = 0755)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

void link(const QString& target, const QString& at)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0)
        << at.toStdString();
}

void own(const QString& path, unsigned uid)
{
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), uid, uid), 0) << path.toStdString();
}

// Each row lays out base/ (a folder of the test's own account, closed to others) and names the
// path to judge; the verdict is whether it may run and, when not, a text the reason holds.
TEST(ExecutableTrust, EveryFolderAndLinkOnTheWayIsJudged)
{
    const bool root = ::geteuid() == 0;
    struct Row {
        const char* name;
        std::function<void(const QString& base)> arrange;
        const char* path; // below base
        const char* refusal; // nullptr: may run
        bool needsRoot = false;
    };
    const Row rows[] = {
        {"a plain script", [](const QString& b) { write(b + "/bin/run.sh", "#!/bin/sh\n"); }, "bin/run.sh", nullptr},
        {"through a trusted link to a folder",
         [](const QString& b) {
             write(b + "/bin/run.sh", "#!/bin/sh\n");
             link(b + "/bin", b + "/tools");
         },
         "tools/run.sh", nullptr},
        {"a relative link with \"..\" in it",
         [](const QString& b) {
             write(b + "/bin/real.sh", "#!/bin/sh\n");
             QDir().mkpath(b + "/other");
             link("../bin/real.sh", b + "/other/run.sh");
         },
         "other/run.sh", nullptr},
        {"the script writable by others", [](const QString& b) { write(b + "/bin/run.sh", "#!/bin/sh\n", 0777); },
         "bin/run.sh", "is writable by other accounts"},
        {"a folder on the way writable by others",
         [](const QString& b) {
             write(b + "/bin/run.sh", "#!/bin/sh\n");
             ASSERT_EQ(::chmod(QFile::encodeName(b + "/bin").constData(), 0777), 0);
         },
         "bin/run.sh", "is writable by other accounts"},
        {"a folder writable by all but sticky",
         [](const QString& b) {
             write(b + "/bin/run.sh", "#!/bin/sh\n");
             ASSERT_EQ(::chmod(QFile::encodeName(b + "/bin").constData(), 01777), 0);
         },
         "bin/run.sh", nullptr},
        {"a folder, not a file", [](const QString& b) { QDir().mkpath(b + "/bin/run.sh"); }, "bin/run.sh",
         "is not a regular file"},
        {"a link loop",
         [](const QString& b) {
             QDir().mkpath(b + "/bin");
             link(b + "/bin/b", b + "/bin/a");
             link(b + "/bin/a", b + "/bin/b");
         },
         "bin/a", "too many links"},
        {"nothing there", [](const QString& b) { QDir().mkpath(b + "/bin"); }, "bin/run.sh", "cannot be read"},
        // Passes the old check: the path given and the path it resolves to are both root's, but
        // on the way it goes through a link of another account, which may point elsewhere the
        // next moment.
        {"a trusted link whose text leads through another account's link",
         [](const QString& b) {
             write(b + "/real/run.sh", "#!/bin/sh\n");
             QDir().mkpath(b + "/home/eve");
             own(b + "/home/eve", kNobody);
             link(b + "/real", b + "/home/eve/current");
             own(b + "/home/eve/current", kNobody);
             link(b + "/home/eve/current", b + "/scripts");
         },
         "scripts/run.sh", "belongs to another account", true},
        {"the script owned by another account",
         [](const QString& b) {
             write(b + "/bin/run.sh", "#!/bin/sh\n", 0755);
             own(b + "/bin/run.sh", kNobody);
         },
         "bin/run.sh", "belongs to another account", true},
        {"a link of another account to a trusted script",
         [](const QString& b) {
             write(b + "/bin/real.sh", "#!/bin/sh\n");
             link(b + "/bin/real.sh", b + "/bin/run.sh");
             own(b + "/bin/run.sh", kNobody);
         },
         "bin/run.sh", "belongs to another account", true},
        {"a folder of another account, closed to others",
         [](const QString& b) {
             write(b + "/bin/run.sh", "#!/bin/sh\n");
             own(b + "/bin", kNobody);
         },
         "bin/run.sh", "belongs to another account", true},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.needsRoot && !root)
            continue;
        const QString base = hxtest::tempPath(QStringLiteral("trust-%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(base + "/bin"));
        row.arrange(base);
        HX::TrustedExecutable opened;
        const std::optional<QString> why = HX::openTrustedExecutable(base + "/" + row.path, opened);
        if (row.refusal == nullptr) {
            EXPECT_FALSE(why.has_value()) << why->toStdString();
            EXPECT_TRUE(opened.isOpen());
        } else {
            ASSERT_TRUE(why.has_value());
            EXPECT_TRUE(why->contains(QLatin1String(row.refusal))) << why->toStdString();
            EXPECT_FALSE(opened.isOpen());
            EXPECT_EQ(HX::untrustedExecutableReason(base + "/" + row.path), why);
        }
    }
}

// The file judged is the file that starts: the path is changed between the two (here by the
// test's own trusted account, as another could change a path it owns a part of), and what runs
// is still the opened one, a script through its interpreter line with its arguments.
TEST(ExecutableTrust, TheLauncherStartsTheOpenedFileNotWhatThePathNowNames)
{
    const QString base = hxtest::tempPath(QStringLiteral("swap"));
    ASSERT_TRUE(QDir().mkpath(base + "/good"));
    ASSERT_TRUE(QDir().mkpath(base + "/evil"));
    write(base + "/good/run.sh", "#!/bin/sh\necho \"good $1 $(basename \"$0\")\"\n");
    write(base + "/evil/run.sh", "#!/bin/sh\necho evil\n");
    link(base + "/good", base + "/current");

    HX::TrustedExecutable opened;
    ASSERT_FALSE(HX::openTrustedExecutable(base + "/current/run.sh", opened).has_value());
    EXPECT_EQ(opened.resolvedPath(), base + "/good/run.sh");
    ASSERT_EQ(::unlink(QFile::encodeName(base + "/current").constData()), 0);
    link(base + "/evil", base + "/current");

    HX::ProcessRequest request = HX::ProcessRequest::command(opened.resolvedPath(), {"one"}, 20000);
    request.programFolderFd = opened.folder();
    HX::ProcessLauncher::allowInTests(request.program);
    const HX::ProcessResult result = HX::runProcess(request);
    EXPECT_EQ(result.outcome, HX::ProcessResult::Outcome::Exited) << result.errorText.toStdString();
    EXPECT_EQ(result.standardOutput, "good one run.sh\n") << result.standardError.toStdString();

    // A link put in the opened name's place is not followed.
    ASSERT_EQ(::rename(QFile::encodeName(base + "/good/run.sh").constData(),
                       QFile::encodeName(base + "/good/moved.sh").constData()),
              0);
    link(base + "/evil/run.sh", base + "/good/run.sh");
    const HX::ProcessResult linked = HX::runProcess(request);
    EXPECT_EQ(linked.outcome, HX::ProcessResult::Outcome::FailedToStart) << linked.standardOutput.toStdString();
    EXPECT_FALSE(linked.standardOutput.contains("evil"));
}

} // namespace
