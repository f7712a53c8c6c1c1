/*
 * Checks that SF::write puts a whole new file in place or leaves the old one, with mode and owner
 * kept in step, and that reading and setting aside tell their cases apart. The writer calls a step
 * hook as it goes; the hooks are plain functions, so what they count or find lives in file-level
 * variables that each test must reset. Whatever would harm the test process, such as a kill, a
 * change of user or a lowered limit, happens in a forked child, and the parent judges the files
 * and the wait status afterwards.
 */
#include "core/foundation/SafeFile.h"
#include "support/LogFile.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace SF = HX::SafeFile;

// The marker text keeps a file that cannot be opened apart from an empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Uses lstat, so a link reports itself and not its target. The result still holds the file type
// bits, so callers mask it; 0 means the name could not be looked up.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

QStringList entries(const QString& folder)
{
    // Hidden and System bring in dot files and dangling links, so a leftover temporary file cannot
    // escape the listing. Sorting by name lets the result be compared with a fixed list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The period of 251 does not line up with power-of-two block sizes, so a misplaced piece shows up
// as different bytes. Seeds 'a' and 'Z' are 7 apart, so the two patterns differ at every index.
QByteArray pattern(char seed, int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(seed + i % 251);
    return bytes;
}

// Runs body in a forked child and returns its wait status.
template <typename Body>
int inChild(Body body)
{
    // The child leaves through _exit, so it does not run the exit handlers or flush the buffered
    // output it inherited from the test process.
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    // This is the raw wait status: check WIFEXITED before reading an exit code from it.
    return status;
}

// The child's step counter: it kills itself, as a crash would, when it reaches s_killAt.
int s_steps = 0;
int s_killAt = 0;
void killAtStep(const char*)
{
    // Steps count from 1, as the increment comes before the comparison. SIGKILL cannot be caught,
    // so no destructor or cleanup of the writer runs.
    if (++s_steps == s_killAt)
        ::raise(SIGKILL);
}

TEST(SafeFileCrash, KilledBetweenAnyTwoSystemCallsLeavesOldOrNew)
{
    const QString folder = hxtest::tempPath(QStringLiteral("crash"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Several write pieces, so a kill can land in the middle of the data.
    const QByteArray oldData = pattern('a', 150000);
    const QByteArray newData = pattern('Z', 230000);
    for (const bool throughLink : {false, true}) {
        SCOPED_TRACE(throughLink ? "through a link" : "plain file");
        const QString target = folder + (throughLink ? QStringLiteral("/target.bin") : QStringLiteral("/file.bin"));
        const QString path = throughLink ? folder + QStringLiteral("/link.bin") : target;
        if (throughLink) {
            // The link text is relative, so it is resolved from the link's own folder.
            ASSERT_TRUE(QFile::link(QStringLiteral("target.bin"), path));
        }
        int sawOld = 0, sawNew = 0;
        bool completed = false;
        // Each round kills the child one step later, until a child finishes before reaching step
        // k. If a write took 12 steps, round 13 would be the one that completes. The bound of 100
        // stops a loop that never gets there.
        for (int k = 1; k < 100 && !completed; ++k) {
            SCOPED_TRACE(k);
            // Every round starts again from the old bytes and mode. The parent has no hook set,
            // because the child sets it after the fork in its own memory.
            ASSERT_TRUE(SF::write(target, oldData, 0640));
            const int status = inChild([&] {
                s_steps = 0;
                s_killAt = k;
                SF::setStepHookForTest(killAtStep);
                return SF::write(path, newData, 0600) ? 0 : 1;
            });
            if (WIFEXITED(status)) {
                ASSERT_EQ(WEXITSTATUS(status), 0);
                completed = true;
            } else {
                ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            }
            const QByteArray now = readFile(target);
            ASSERT_TRUE(now == oldData || now == newData) << "a mix of " << now.size() << " bytes";
            // The mode belongs to the content: never new bytes with the old mode or the reverse.
            EXPECT_EQ(modeOf(target) & 07777, now == newData ? 0600u : 0640u);
            // Renaming onto the link's own name would leave a plain file there and the target
            // untouched.
            if (throughLink) {
                EXPECT_TRUE(QFileInfo(path).isSymLink());
            }
            (now == oldData ? sawOld : sawNew)++;
            // A killed writer may leave its temporary file; the next write must not trip on it.
            for (const QString& name : entries(folder))
                if (name.endsWith(QLatin1String(".tmp")))
                    QFile::remove(folder + QLatin1Char('/') + name);
        }
        EXPECT_TRUE(completed) << "the loop ran past every step";
        EXPECT_GE(sawOld, 5) << "kills before the rename keep the old file";
        // The completed run counts here too, so at least one kill must also have found the new
        // file in place.
        EXPECT_GE(sawNew, 2) << "kills after the rename keep the new one";
    }
}

TEST(SafeFileWrite, NewAndReplacedFiles)
{
    const QString path = hxtest::tempPath(QStringLiteral("data.bin"));
    // This mask would cut a mode of 0644 down to 0600 at creation, so the writer has to set the
    // mode explicitly.
    const mode_t oldMask = ::umask(0077);
    EXPECT_TRUE(SF::write(path, "first", 0644));
    ::umask(oldMask);
    EXPECT_EQ(readFile(path), "first");
    EXPECT_EQ(modeOf(path) & 07777, 0644u) << "the mode given, not narrowed by the umask";

    QString error;
    // Empty data is a valid write: it empties the file, and the narrower mode replaces the earlier
    // 0644.
    EXPECT_TRUE(SF::write(path, QByteArray(), 0600, &error)) << error.toStdString();
    EXPECT_EQ(QFileInfo(path).size(), 0);
    EXPECT_EQ(modeOf(path) & 07777, 0600u);
    EXPECT_EQ(entries(hxtest::tempRoot()), QStringList{QStringLiteral("data.bin")}) << "no temporary file left";

    // The second argument is the fallback: an existing file gives its own mode, a missing one
    // gives 0123 back.
    EXPECT_EQ(SF::modeOf(path, 0123), 0600u);
    EXPECT_EQ(SF::modeOf(hxtest::tempPath(QStringLiteral("none")), 0123), 0123u);
}

// Every name in the folder, as the writer goes: a private file is never readable by others,
// not even for a moment as a temporary file.
QString s_watched;
bool s_exposed = false;
// Runs at the writer's steps and only ever sets the flag, so one exposed moment is remembered
// until the test ends.
void watchModes(const char*)
{
    for (const QString& name : entries(s_watched))
        if ((modeOf(s_watched + QLatin1Char('/') + name) & 0077) != 0)
            s_exposed = true;
}

TEST(SafeFileWrite, PrivateFromTheStart)
{
    s_watched = hxtest::tempPath(QStringLiteral("keys"));
    ASSERT_TRUE(QDir().mkpath(s_watched));
    s_exposed = false;
    // With no mask, a temporary file created with a loose mode would show it, instead of being
    // narrowed by the environment.
    const mode_t oldMask = ::umask(0);
    SF::setStepHookForTest(watchModes);
    const bool written = SF::write(s_watched + QStringLiteral("/key.pem"), pattern('k', 100000), 0600);
    // Unlike in the crash test, the hook was set in the test process itself and would stay on for
    // later tests.
    SF::setStepHookForTest(nullptr);
    ::umask(oldMask);
    EXPECT_TRUE(written);
    EXPECT_FALSE(s_exposed);
}

TEST(SafeFileWrite, LinksAreWrittenThroughAndKept)
{
    const QString root = hxtest::tempRoot();
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/real")));
    // The order of the rows matters: the chain points at the link made by the first row, so it
    // resolves as chain, dangling, real/dangling-target. By then that file exists and is replaced.
    const struct {
        const char* name;
        QString link;
        QString linkTo;
        QString written; // the file that must hold the data
    } rows[] = {
        {"dangling, relative", root + "/dangling", "real/dangling-target", root + "/real/dangling-target"},
        {"dangling, absolute", root + "/absolute", root + "/real/absolute-target", root + "/real/absolute-target"},
        {"chain of links", root + "/chain", "dangling", root + "/real/dangling-target"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(QFile::link(row.linkTo, row.link));
        ASSERT_TRUE(SF::write(row.link, row.name, 0640));
        EXPECT_TRUE(QFileInfo(row.link).isSymLink());
        // Qt returns the target as an absolute path, so a relative link text is put under the root
        // before comparing.
        EXPECT_EQ(QFile::symLinkTarget(row.link), QFileInfo(row.linkTo).isAbsolute()
                                                      ? row.linkTo
                                                      : QFileInfo(root + "/" + row.linkTo).absoluteFilePath());
        // The row's name is also the data, so the third row cannot pass on the bytes left by the
        // first.
        EXPECT_EQ(readFile(row.written), row.name);
        EXPECT_EQ(modeOf(row.written) & 07777, 0640u);
    }
    // A loop of links has no file at its end.
    ASSERT_TRUE(QFile::link(QStringLiteral("loop-b"), root + "/loop-a"));
    // The two links point at each other, so following them never reaches a file and the write must
    // fail with a reason.
    ASSERT_TRUE(QFile::link(QStringLiteral("loop-a"), root + "/loop-b"));
    QString error;
    EXPECT_FALSE(SF::write(root + "/loop-a", "x", 0644, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(SafeFileWrite, KeepsTheOwnerOfAReplacedFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const QString path = hxtest::tempPath(QStringLiteral("owned"));
    ASSERT_TRUE(SF::write(path, "old", 0644));
    // The next write runs as root, and a file newly created by root would belong to root unless
    // the writer hands it over.
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_TRUE(SF::write(path, "new", 0644));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, nobody->pw_uid);
    EXPECT_EQ(st.st_gid, nobody->pw_gid);
}

// The write runs in a child that, as root, becomes nobody: a read-only folder stops everyone
// but root, and CI runs as root.
int writeAsUnprivileged(const QString& path, const QByteArray& data)
{
    return inChild([&] {
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            // The group goes first, since after setuid the process may no longer change it. Exit
            // code 2 keeps a failed switch of user apart from a refused write, which is 1.
            if (nobody == nullptr || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
                return 2;
        }
        return SF::write(path, data, 0644) ? 0 : 1;
    });
}

TEST(SafeFileWrite, FailuresLeaveTheOldFileAndNoTemporary)
{
    // The folder chain must be passable for the unprivileged child.
    ASSERT_EQ(::chmod(QFile::encodeName(hxtest::tempRoot()).constData(), 0755), 0);
    const QString folder = hxtest::tempPath(QStringLiteral("readonly"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/file");
    // The file itself is writable by everyone, so a refusal must come from the folder. It also
    // shows that the writer does not fall back to overwriting in place.
    ASSERT_TRUE(SF::write(path, "old", 0666));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    const int status = writeAsUnprivileged(path, "new");
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "a read-only folder is a failure";
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(entries(folder), QStringList{QStringLiteral("file")});

    // A write that fails half-way (the file-size limit stops it even for root).
    const int limited = inChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // 100000 of the 300000 bytes fit, so the failure comes after data has been written. With
        // SIGXFSZ ignored, the system call returns an error instead of the signal ending the
        // child.
        const rlimit limit{100000, 100000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        QString error;
        const bool ok = SF::write(path, pattern('n', 300000), 0644, &error);
        // Exit code 0 here means that the write failed as expected and gave a reason.
        return !ok && !error.isEmpty() ? 0 : 1;
    });
    ASSERT_TRUE(WIFEXITED(limited));
    EXPECT_EQ(WEXITSTATUS(limited), 0);
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(entries(folder), QStringList{QStringLiteral("file")});

    QString error;
    // The writer does not create missing parent folders.
    EXPECT_FALSE(SF::write(hxtest::tempPath(QStringLiteral("missing/folder/file")), "x", 0644, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(SF::write(folder, "x", 0644, &error)) << "a folder is not replaced by a file";
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(SafeFileRead, StatusAndKeepingAside)
{
    const QString path = hxtest::tempPath(QStringLiteral("state.plist"));
    // The old content shows that a failed read empties the caller's buffer, so stale bytes are not
    // taken for the file's.
    QByteArray data = "stale";
    EXPECT_EQ(SF::read(path, data), SF::ReadStatus::Missing);
    EXPECT_TRUE(data.isEmpty());
    // The length is given because the data holds a zero byte, at which a plain literal would end.
    ASSERT_TRUE(SF::write(path, QByteArray("a\0b", 3)));
    EXPECT_EQ(SF::read(path, data), SF::ReadStatus::Ok);
    EXPECT_EQ(data, QByteArray("a\0b", 3));
    QString error;
    // Something exists at this path, so the status must differ from Missing.
    EXPECT_EQ(SF::read(hxtest::tempRoot(), data, &error), SF::ReadStatus::Unreadable) << "a folder";
    EXPECT_FALSE(error.isEmpty());

    hxtest::LogFile log(WARN);
    ASSERT_TRUE(SF::write(path + QStringLiteral(".corrupt"), "older"));
    // The file is moved, not copied: the old name is free afterwards, and the returned path says
    // where the content went.
    EXPECT_EQ(SF::keepAside(path), path + QStringLiteral(".corrupt"));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(readFile(path + QStringLiteral(".corrupt")), QByteArray("a\0b", 3)) << "replaces an older one";
    ASSERT_EQ(log.messages().size(), 1);
    EXPECT_TRUE(log.messages().first().contains(path + QStringLiteral(".corrupt")));

    EXPECT_EQ(SF::keepAside(path), QString()) << "nothing there";
}

} // namespace
