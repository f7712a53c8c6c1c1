// Removing a tree by descriptor: links are removed themselves and never followed, also when one
// is swapped in for a folder while the walk runs; a deep tree needs few descriptors; another
// file system mounted inside is not entered.
#include "core/foundation/TreeRemoval.h"

#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray local(const QString& path)
{
    return QFile::encodeName(path);
}

QString p(const QString& relative)
{
    return QDir::cleanPath(hxtest::tempPath(relative));
}

void makeFile(const QString& path, const QByteArray& content = "data")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

bool existsNoFollow(const QString& path)
{
    struct stat st {};
    return ::lstat(local(path).constData(), &st) == 0;
}

// The folder whose files must survive: what a link inside the tree points at.
QString makeVictim(int files)
{
    const QString victim = p("victim");
    for (int i = 0; i < files; ++i)
        makeFile(victim + QStringLiteral("/f%1").arg(i, 3, 10, QLatin1Char('0')), "root's");
    return victim;
}

int filesIn(const QString& folder)
{
    return int(QDir(folder).entryList(QDir::Files | QDir::Hidden).size());
}

TEST(TreeRemoval, RemovesWhatIsThereAndNothingALinkPointsAt)
{
    const QString victim = makeVictim(3);
    struct Case {
        const char* name;
        std::function<void(const QString&)> plant;
    };
    const Case cases[] = {
        {"a plain file", [](const QString& at) { makeFile(at); }},
        {"a link to a folder, at the path itself",
         [&](const QString& at) { ASSERT_EQ(::symlink(local(victim).constData(), local(at).constData()), 0); }},
        {"a tree with links to a folder and to a file inside",
         [&](const QString& at) {
             makeFile(at + "/a/b/c/file");
             makeFile(at + "/a/.hidden");
             ASSERT_EQ(::symlink(local(victim).constData(), local(at + "/a/b/to-folder").constData()), 0);
             ASSERT_EQ(::symlink(local(victim + "/f000").constData(), local(at + "/a/to-file").constData()), 0);
             ASSERT_EQ(::mkfifo(local(at + "/a/b/fifo").constData(), 0600), 0);
         }},
        {"an empty folder", [](const QString& at) { QDir().mkpath(at); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString at = p(QStringLiteral("tree%1").arg(n++));
        c.plant(at);
        QString why;
        EXPECT_TRUE(HX::removeTreeNoFollow(at, &why)) << why.toStdString();
        EXPECT_FALSE(existsNoFollow(at));
        EXPECT_EQ(filesIn(victim), 3);
    }
    EXPECT_TRUE(HX::removeTreeNoFollow(p("never-there"))) << "nothing to remove is no failure";
}

TEST(TreeRemoval, ALinkSwappedInForAnInnerFolderMidWalkIsRemovedNotFollowed)
{
    // Another account keeps a folder "x" inside the tree that holds the victim's names and, as
    // fast as it can, swaps it for a link to the victim and back. A walk by path follows the
    // link and removes the victim's files; a walk by descriptor removes the link itself.
    const int kFiles = 100;
    const QString victim = makeVictim(kFiles);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const QString tree = p(QStringLiteral("tree"));
        const QString work = tree + QStringLiteral("/w");
        ASSERT_TRUE(QDir().mkpath(work + "/x"));
        for (int i = 0; i < kFiles; ++i)
            makeFile(work + QStringLiteral("/x/f%1").arg(i, 3, 10, QLatin1Char('0')));
        const int workFd = ::open(local(work).constData(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(workFd, 0);
        std::atomic<bool> stop{false};
        std::thread swapper([&] {
            const QByteArray target = local(victim);
            while (!stop.load()) {
                if (::renameat(workFd, "x", workFd, "x.d") == 0) {
                    ::symlinkat(target.constData(), workFd, "x");
                    std::this_thread::yield();
                    ::unlinkat(workFd, "x", 0);
                    ::renameat(workFd, "x.d", workFd, "x");
                } else {
                    std::this_thread::yield();
                }
            }
        });
        HX::removeTreeNoFollow(tree);
        stop = true;
        swapper.join();
        ::close(workFd);
        ASSERT_EQ(filesIn(victim), kFiles) << "a file the link pointed at was removed";
        // What the swapper kept recreating may stay; the next round starts clean.
        HX::removeTreeNoFollow(tree);
        ASSERT_FALSE(existsNoFollow(tree));
    }
}

TEST(TreeRemoval, ADeepTreeNeedsNeitherManyDescriptorsNorStack)
{
    const int kDepth = 3000;
    const QString tree = p("deep");
    ASSERT_TRUE(QDir().mkpath(tree));
    int fd = ::open(local(tree).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < kDepth; ++i) {
        ASSERT_EQ(::mkdirat(fd, "d", 0700), 0);
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
        ASSERT_GE(fd, 0);
    }
    const int file = ::openat(fd, "leaf", O_CREAT | O_WRONLY, 0600);
    ::close(file);
    ::close(fd);

    // Far fewer descriptors than levels: 64 more than the process holds already (the test may
    // share its process with others that keep descriptors open).
    rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    const rlim_t open = rlim_t(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
    rlimit tight = before;
    tight.rlim_cur = std::min<rlim_t>(before.rlim_cur, open + 64);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    QString why;
    const bool removed = HX::removeTreeNoFollow(tree, &why);
    ::setrlimit(RLIMIT_NOFILE, &before);
    EXPECT_TRUE(removed) << why.toStdString();
    EXPECT_FALSE(existsNoFollow(tree));
}

TEST(TreeRemoval, AnotherFileSystemMountedInsideIsNotEntered)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting needs root";
    const QString tree = p("mounted");
    makeFile(tree + "/mine");
    QDir().mkpath(tree + "/other");
    // In a child with a mount namespace of its own, so nothing outlives the test.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", local(tree + "/other").constData(), "tmpfs", 0, "size=1m") != 0)
            ::_exit(77);
        const int f = ::open(local(tree + "/other/theirs").constData(), O_CREAT | O_WRONLY, 0600);
        ::close(f);
        QString why;
        const bool removed = HX::removeTreeNoFollow(tree, &why);
        const bool kept = existsNoFollow(tree + "/other/theirs");
        const bool mineGone = !existsNoFollow(tree + "/mine");
        ::_exit(!removed && kept && mineGone && why.contains(QLatin1String("another file system")) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the mounted file system was entered, or the refusal went unsaid";
}

} // namespace
