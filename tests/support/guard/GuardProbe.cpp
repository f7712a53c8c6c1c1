// A test that hangs on purpose once it has started what a real peer test starts: a peer that
// daemonizes itself (setsid, then a second fork) through its script, a child program with a
// child of its own, and a locked file in its temporary folder. killed-test-leaves-nothing runs
// it under ctest with a short time-out and checks that nothing of it is left afterwards.
#include "support/Peer.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

void report(const QByteArray& line)
{
    QFile out(qEnvironmentVariable("HX_GUARD_PROBE_REPORT"));
    if (out.open(QIODevice::Append))
        out.write(line + '\n');
}

bool lockFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("locked");
    file.close();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    const bool locked = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0
                        && (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (fd >= 0)
        ::close(fd);
    return locked;
}

} // namespace

TEST(GuardProbe, HangsWithPeersStarted)
{
    const QString marker = qEnvironmentVariable("HX_GUARD_PROBE_MARKER");
    if (marker.isEmpty())
        GTEST_SKIP() << "run by killed-test-leaves-nothing only";

    hxtest::Peer peer(QStringLiteral("sleeper"), {marker, qEnvironmentVariable("HX_GUARD_PROBE_REPORT")});
    ASSERT_TRUE(peer.started()) << peer.error().toStdString();

    QProcess child;
    child.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 600 & wait"), marker});
    ASSERT_TRUE(child.waitForStarted(5000));

    if (lockFile(hxtest::tempPath(QStringLiteral("locked.cfg"))))
        report("locked");
    report("hanging");
    for (;;)
        ::pause();
}
