// Processes by name and free space, checked against procps' pgrep and coreutils' df.

#include "core/platform/ProcessHelpers.h"

#include "core/foundation/SystemRoot.h"
#include "support/Peer.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

QList<quint32> pgrep(const QStringList& args)
{
    QByteArray out;
    EXPECT_NE(hxtest::runProgram(QStringLiteral("/usr/bin/pgrep"), args, &out), -1);
    QList<quint32> pids;
    for (const QByteArray& line : out.split('\n'))
        if (!line.trimmed().isEmpty())
            pids.append(line.trimmed().toUInt());
    std::sort(pids.begin(), pids.end());
    return pids;
}

QList<quint32> sorted(QList<quint32> pids)
{
    std::sort(pids.begin(), pids.end());
    return pids;
}

// Copies of sleep under a name of their own, so nothing else on the machine shares it.
struct Sleepers {
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/hxsleep-XXXXXX")};
    QString name;
    QString program;
    std::vector<std::unique_ptr<QProcess>> processes;

    Sleepers()
    {
        name = QStringLiteral("hxs%1").arg(::getpid());
        program = dir.path() + QLatin1Char('/') + name;
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                              | QFileDevice::ReadOther | QFileDevice::ExeOther);
        QFile::copy(QStringLiteral("/bin/sleep"), program);
    }
    // As this user, or with setpriv as another one.
    void start(std::optional<unsigned> uid = std::nullopt)
    {
        auto process = std::make_unique<QProcess>();
        if (uid) {
            const QString id = QString::number(*uid);
            process->start(QStringLiteral("/usr/bin/setpriv"),
                           {QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id,
                            QStringLiteral("--clear-groups"), program, QStringLiteral("60")});
        } else {
            process->start(program, {QStringLiteral("60")});
        }
        ASSERT_TRUE(process->waitForStarted(10000));
        processes.push_back(std::move(process));
    }
    ~Sleepers()
    {
        for (auto& process : processes) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
};

TEST(ProcessesByNamePeer, SameAsPgrepExact)
{
    Sleepers sleepers;
    sleepers.start();
    sleepers.start();
    sleepers.start(65534u);
    const QStringList exact{QStringLiteral("-x"), sleepers.name};

    // setpriv replaces itself with the program: wait until the exec has happened.
    QList<quint32> all;
    for (int i = 0; i < 100; ++i) {
        all = pgrep(exact);
        if (all.size() == 3)
            break;
        QThread::msleep(50);
    }
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(sorted(getPidsForProcessName(sleepers.name, 0xFFFFFFFFu)), all);
    EXPECT_EQ(sorted(getPidsForProcessName(sleepers.name, 0)), pgrep({QStringLiteral("-x"), QStringLiteral("-u"),
                                                                       QStringLiteral("0"), sleepers.name}));
    const QList<quint32> nobody = pgrep({QStringLiteral("-x"), QStringLiteral("-u"), QStringLiteral("65534"),
                                         sleepers.name});
    EXPECT_EQ(nobody.size(), 1);
    EXPECT_EQ(sorted(getPidsForProcessName(sleepers.name, 65534)), nobody);

    // A name only the start of the command's matches nothing, as with pgrep -x.
    const QString prefix = sleepers.name.left(sleepers.name.size() - 1);
    EXPECT_EQ(getPidsForProcessName(prefix, 0xFFFFFFFFu), pgrep({QStringLiteral("-x"), prefix}));

    // Well-known process names of the machine as a cross-check of the whole table.
    const QByteArray self = QFile::encodeName(QFileInfo(QCoreApplication::applicationFilePath()).fileName()).left(15);
    EXPECT_EQ(sorted(getPidsForProcessName(QString::fromUtf8(self), 0xFFFFFFFFu)).contains(quint32(::getpid())),
              true);
}

quint64 dfAvailable(const QString& path)
{
    QByteArray out;
    if (hxtest::runProgram(QStringLiteral("/usr/bin/df"), {QStringLiteral("-B1"), QStringLiteral("--output=avail"), path},
                           &out)
        != 0)
        return ~quint64(0);
    const QList<QByteArray> lines = out.trimmed().split('\n');
    return lines.size() == 2 ? lines.at(1).trimmed().toULongLong() : ~quint64(0);
}

// Other programs write to the disk while the test runs: our reading, taken between two of
// df's, must lie between them (equal when the disk held still) in one of the attempts.
void expectSameAsDf(const QString& path, quint64 (*ours)(const QString&))
{
    quint64 before = 0, value = 0, after = 0;
    for (int attempt = 0; attempt < 50; ++attempt) {
        before = dfAvailable(path);
        value = ours(path);
        after = dfAvailable(path);
        ASSERT_NE(before, ~quint64(0)) << "df failed for " << path.toStdString();
        // The disk can also change and change back between the two readings: try again.
        if (std::min(before, after) <= value && value <= std::max(before, after))
            return;
    }
    ADD_FAILURE() << path.toStdString() << ": " << value << " never matched df (last " << before << ", " << after
                  << ")";
}

TEST(FreeSpacePeer, SameAsDf)
{
    for (const QString& path : {QStringLiteral("/"), hxtest::tempRoot(), QStringLiteral("/dev/shm")}) {
        if (!QFileInfo(path).isDir())
            continue;
        SCOPED_TRACE(path.toStdString());
        expectSameAsDf(path, getFreeSpaceAtPath);
    }
    // The root volume is the system root's.
    expectSameAsDf(HX::systemPath(QStringLiteral("/")), [](const QString&) { return getFreeSpaceOnRootVolume(); });
}

} // namespace
