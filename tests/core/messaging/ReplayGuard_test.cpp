// The record of obeyed requests: kept per key across instances (a restart), bounded, readable
// after a crash mid-write, reported and healed when damaged while the daemon was down, recorded
// in groups that wait for their sync, compacted in place, and refusing (once said, then summed)
// while the disk cannot take it.
#include "core/messaging/nats/ReplayGuard.h"

#include "support/LogFile.h"
#include "support/ProcessMemory.h"
#include "support/PumpUntil.h"
#include "support/SmallVolume.h"
#include "support/TestRoot.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using msg::nats::ReplayGuard;

namespace {

QByteArray iv(int n)
{
    return QByteArray::number(n).rightJustified(ReplayGuard::kIvSize, '0');
}

const QByteArray kKey(32, 'k');

} // namespace

TEST(ReplayGuard, WhatWasClaimedStaysClaimedForItsKeyAfterARestart)
{
    const QString folder = hxtest::tempPath("seen");
    {
        ReplayGuard guard;
        guard.setFolder(folder);
        guard.setKey(kKey);
        ASSERT_TRUE(guard.claim(iv(1), iv(2), nullptr));
        EXPECT_TRUE(guard.takeReplyIV(iv(2)));
        EXPECT_FALSE(guard.takeReplyIV(iv(2))) << "a reply IV serves one reply";
        EXPECT_FALSE(guard.takeReplyIV(iv(9))) << "never claimed";
    }
    ReplayGuard restarted;
    restarted.setKey(kKey); // the key may come before the folder
    restarted.setFolder(folder);
    struct Case {
        const char* name;
        QByteArray request;
        QByteArray reply;
        bool accepted;
    };
    const Case cases[] = {
        {"the same request again", iv(1), iv(2), false},
        {"a fresh request naming the old reply IV", iv(3), iv(2), false},
        {"a reply IV that was a request's", iv(4), iv(1), false},
        {"one IV for both", iv(5), iv(5), false},
        {"a short IV", iv(6), "short", false},
        {"a fresh request", iv(7), iv(8), true},
    };
    for (const Case& c : cases) {
        QString why;
        EXPECT_EQ(restarted.claim(c.request, c.reply, &why), c.accepted) << c.name;
        EXPECT_EQ(why.isEmpty(), c.accepted) << c.name;
    }
    // Under another key nothing of this one counts.
    restarted.setKey(QByteArray(32, 'o'));
    EXPECT_TRUE(restarted.claim(iv(1), iv(2), nullptr));
    EXPECT_NE(QFileInfo(restarted.filePath()).fileName().toStdString().find(".seen"), std::string::npos);
    EXPECT_EQ(QFile(restarted.filePath()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

TEST(ReplayGuard, ARecordTornByACrashIsDroppedAndTheRestKept)
{
    const QString folder = hxtest::tempPath("seen");
    QString path;
    {
        ReplayGuard guard;
        guard.setFolder(folder);
        guard.setKey(kKey);
        ASSERT_TRUE(guard.claim(iv(1), iv(2), nullptr));
        path = guard.filePath();
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(iv(3).left(7)); // the crash came mid-record: that request never ran
    file.close();

    ReplayGuard restarted;
    restarted.setFolder(folder);
    restarted.setKey(kKey);
    EXPECT_EQ(QFileInfo(path).size(), ReplayGuard::kHeaderSize + ReplayGuard::kRecordSize);
    EXPECT_FALSE(restarted.claim(iv(1), iv(2), nullptr));
    EXPECT_TRUE(restarted.claim(iv(3), iv(4), nullptr));
    EXPECT_EQ(QFileInfo(path).size(), ReplayGuard::kHeaderSize + 2 * ReplayGuard::kRecordSize);
}

TEST(ReplayGuard, MemoryAndFileStayBoundedAndTheLatestStayRefused)
{
    const int capacity = 8;
    ReplayGuard guard(capacity);
    guard.setFolder(hxtest::tempPath("seen"));
    guard.setKey(kKey);
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(guard.claim(iv(2 * i), iv(2 * i + 1), nullptr)) << i;
        ASSERT_LE(guard.size(), std::size_t(2 * capacity));
        ASSERT_LE(QFileInfo(guard.filePath()).size(),
                  ReplayGuard::kHeaderSize + 2 * capacity * ReplayGuard::kRecordSize);
    }
    for (int i = 100 - capacity; i < 100; ++i)
        EXPECT_FALSE(guard.claim(iv(2 * i), iv(2 * i + 1), nullptr)) << i;

    ReplayGuard restarted(capacity);
    restarted.setFolder(guard.filePath().section('/', 0, -2));
    restarted.setKey(kKey);
    EXPECT_FALSE(restarted.claim(iv(198), iv(199), nullptr));
}

namespace {

// Five requests obeyed under kKey, kept in `folder`; the path of their file.
QString obeyFive(const QString& folder)
{
    ReplayGuard guard;
    guard.setFolder(folder);
    guard.setKey(kKey);
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(guard.claim(iv(2 * i), iv(2 * i + 1), nullptr)) << i;
    return guard.filePath();
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QString keyId(const QString& path) { return QFileInfo(path).completeBaseName(); }

} // namespace

// Damage done while the daemon was down lets captured commands through again: it is said at
// the start (with the key's id and the count), what survives is kept, and the file is sound
// again afterwards.
TEST(ReplayGuard, ADamagedFileIsReportedWithWhatWasLostAndHealed)
{
    struct Case {
        const char* name;
        std::function<void(const QString&)> damage;
        QString line; // %1: the key's id
        QList<int> kept; // the requests still refused
    };
    const int header = ReplayGuard::kHeaderSize;
    const int record = ReplayGuard::kRecordSize;
    const Case cases[] = {
        {"deleted",
         [](const QString& p) { QFile::remove(p); },
         "WARN [ReplayGuard] the seen requests of key %1 are gone: 5 records lost",
         {}},
        {"emptied",
         [](const QString& p) { writeAll(p, {}); },
         "WARN [ReplayGuard] the seen requests of key %1 were damaged: 5 of 5 records lost",
         {}},
        {"zeroed",
         [](const QString& p) { writeAll(p, QByteArray(int(QFileInfo(p).size()), '\0')); },
         "WARN [ReplayGuard] the seen requests of key %1 were damaged: 5 of 5 records lost",
         {}},
        {"garbled",
         [](const QString& p) {
             QByteArray bytes = readAll(p);
             for (int i = 0; i < bytes.size(); ++i)
                 bytes[i] = char(bytes[i] ^ (0x5a + i));
             writeAll(p, bytes);
         },
         "WARN [ReplayGuard] the seen requests of key %1 were damaged: 5 of 5 records lost",
         {}},
        {"one record garbled",
         [&](const QString& p) {
             QByteArray bytes = readAll(p);
             bytes[header + record + 3] = char(bytes[header + record + 3] ^ 0x01);
             writeAll(p, bytes);
         },
         "WARN [ReplayGuard] the seen requests of key %1 were damaged: 1 of 5 records lost",
         {1, 3, 4, 5}},
        // A write cut short in the middle: the records after it stay.
        {"torn in the middle",
         [&](const QString& p) {
             QByteArray bytes = readAll(p);
             bytes.insert(header + 2 * record, QByteArray("partial"));
             writeAll(p, bytes);
         },
         "WARN [ReplayGuard] the seen requests of key %1 were damaged: 0 of 5 records lost (7 bytes unreadable), 5 kept",
         {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        const QString folder =
            hxtest::tempPath(QStringLiteral("seen-%1").arg(QString::fromLatin1(c.name).replace(' ', '-')));
        const QString path = obeyFive(folder);
        c.damage(path);
        const QString logName = QFileInfo(folder).fileName();
        {
            hxtest::LogFile log(101, logName + ".log");
            ReplayGuard restarted;
            restarted.setFolder(folder);
            restarted.setKey(kKey);
            EXPECT_EQ(log.containing(c.line.arg(keyId(path))).size(), 1)
                << c.name << "\n"
                << log.containing("ReplayGuard").join('\n').toStdString();
            for (int i = 1; i <= 5; ++i)
                EXPECT_EQ(restarted.claim(iv(2 * i), iv(2 * i + 1), nullptr), !c.kept.contains(i))
                    << c.name << " " << i;
        }
        // Healed: the next start finds a sound file with what is kept now.
        hxtest::LogFile log(101, logName + "-again.log");
        ReplayGuard again;
        again.setFolder(folder);
        again.setKey(kKey);
        EXPECT_TRUE(log.containing("[ReplayGuard]").isEmpty())
            << c.name << log.containing("ReplayGuard").join('\n').toStdString();
        for (int i = 1; i <= 5; ++i)
            EXPECT_FALSE(again.claim(iv(2 * i), iv(2 * i + 1), nullptr)) << c.name << " " << i;
    }
}

// Something in the way of the file or of its folder is not followed, nor refused for ever: it
// is moved aside (and said), and the guard records again.
TEST(ReplayGuard, AFolderOrLinkInTheWayIsMovedAsideAndNothingOfItsTargetTouched)
{
    const QString outside = hxtest::tempPath("outside");
    QDir().mkpath(outside);
    writeAll(outside + "/keep.seen", "not the guard's");
    struct Case {
        const char* name;
        bool theFolder; // the folder itself, else the key's file
        std::function<void(const QString&)> plant;
    };
    const Case cases[] = {
        {"a folder for the file", false, [](const QString& p) { QDir().mkpath(p + "/inside"); }},
        {"a link for the file", false,
         [&](const QString& p) {
             ASSERT_EQ(::symlink(QFile::encodeName(outside + "/keep.seen"), QFile::encodeName(p)), 0);
         }},
        {"a link for the folder", true,
         [&](const QString& p) { ASSERT_EQ(::symlink(QFile::encodeName(outside), QFile::encodeName(p)), 0); }},
        {"a file for the folder", true, [](const QString& p) { writeAll(p, "x"); }},
    };
    for (const Case& c : cases) {
        const QString folder =
            hxtest::tempPath(QStringLiteral("guard-%1").arg(QString::fromLatin1(c.name).replace(' ', '-')));
        QString path = obeyFive(folder);
        if (c.theFolder) {
            ASSERT_TRUE(QDir(folder).removeRecursively());
            c.plant(folder);
        } else {
            QFile::remove(path);
            c.plant(path);
        }
        hxtest::LogFile log(101, QFileInfo(folder).fileName() + ".log");
        ReplayGuard restarted;
        restarted.setFolder(folder);
        restarted.setKey(kKey);
        EXPECT_EQ(log.containing("moved aside to").size(), 1) << c.name;
        EXPECT_TRUE(restarted.claim(iv(100), iv(101), nullptr)) << c.name;
        struct stat st { };
        ASSERT_EQ(::lstat(QFile::encodeName(restarted.filePath()).constData(), &st), 0) << c.name;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << c.name;
        ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0) << c.name;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << c.name;
        EXPECT_EQ(readAll(outside + "/keep.seen"), QByteArray("not the guard's")) << c.name;
        EXPECT_EQ(QDir(outside).entryList(QDir::Files).size(), 1) << c.name;
    }
}

TEST(ReplayGuard, AFolderOfAnotherAccountIsNotUsed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the folder to another account";
    const QString folder = hxtest::tempPath("foreign");
    const QString path = obeyFive(folder);
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
    hxtest::LogFile log;
    ReplayGuard restarted;
    restarted.setFolder(folder);
    restarted.setKey(kKey);
    EXPECT_EQ(log.containing("is no folder of this account").size(), 1);
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_TRUE(restarted.claim(iv(100), iv(101), nullptr));
}

// A file grown far beyond what the guard keeps (planted, or never compacted) is read only as
// far as the guard keeps: the latest records count, and the file shrinks back.
TEST(ReplayGuard, AHugeFileIsReadOnlyAsFarAsTheGuardKeeps)
{
    const int capacity = 8;
    const QString folder = hxtest::tempPath("huge");
    QString path;
    {
        ReplayGuard guard(capacity);
        guard.setFolder(folder);
        guard.setKey(kKey);
        ASSERT_TRUE(guard.claim(iv(1), iv(2), nullptr));
        path = guard.filePath();
    }
    // 1 GiB of holes, then the real latest record.
    const QByteArray last = readAll(path).right(ReplayGuard::kRecordSize);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(qint64(1) << 30));
        f.seek(qint64(1) << 30);
        f.write(last);
    }
    ASSERT_TRUE(hxtest::resetPeakResident() || true);
    const long before = hxtest::peakResidentKib();
    ReplayGuard restarted(capacity);
    restarted.setFolder(folder);
    restarted.setKey(kKey);
    EXPECT_FALSE(restarted.claim(iv(1), iv(2), nullptr));
    EXPECT_LT(hxtest::peakResidentKib() - before, 64 * 1024) << "KiB read in";
    EXPECT_LE(QFileInfo(path).size(), ReplayGuard::kHeaderSize + 2 * capacity * ReplayGuard::kRecordSize);
}

// Requests queued together are made durable by one wait, and every checked request keeps its
// reply IV until it is answered or its message goes, however many wait.
TEST(ReplayGuard, QueuedRequestsAreRecordedTogetherAndEachMayBeAnsweredOnce)
{
    ReplayGuard guard;
    guard.setFolder(hxtest::tempPath("group"));
    guard.setKey(kKey);
    std::vector<ReplayGuard::TicketPtr> tickets;
    const int burst = 1100;
    for (int i = 0; i < burst; ++i) {
        QString why;
        tickets.push_back(guard.enqueue(iv(2 * i), iv(2 * i + 1), &tickets, &why));
        ASSERT_TRUE(tickets.back()) << i << " " << why.toStdString();
    }
    // A replay arriving before the disk has them is refused all the same.
    EXPECT_FALSE(guard.enqueue(iv(0), iv(99999), nullptr, nullptr));
    EXPECT_EQ(QFileInfo(guard.filePath()).size(), ReplayGuard::kHeaderSize) << "nothing written before a wait";
    ASSERT_TRUE(guard.waitRecorded(tickets.back(), nullptr));
    for (const auto& ticket : tickets)
        EXPECT_EQ(ticket->state.load(), ReplayGuard::Ticket::Recorded);
    EXPECT_EQ(QFileInfo(guard.filePath()).size(), ReplayGuard::kHeaderSize + burst * ReplayGuard::kRecordSize);

    // The oldest of the burst is as answerable as the newest.
    QString why;
    EXPECT_TRUE(guard.takeReplyIV(iv(1), &why)) << why.toStdString();
    EXPECT_TRUE(guard.takeReplyIV(iv(2 * burst - 1), &why)) << why.toStdString();
    EXPECT_FALSE(guard.takeReplyIV(iv(1), &why));
    EXPECT_EQ(why, "the Reply-IV was already used for a reply");
    // A command dropped unanswered frees its place; its IV stays used.
    guard.waitingReplies().lock()->release(tickets[5]);
    EXPECT_FALSE(guard.takeReplyIV(iv(11), &why));
    EXPECT_EQ(why, "no checked request waits for a reply with this Reply-IV");
    EXPECT_EQ(guard.waitingCount(), std::size_t(burst - 1));

    // A new key: what waits can no longer be answered, and says why.
    guard.setKey(QByteArray(32, 'n'));
    EXPECT_FALSE(guard.takeReplyIV(iv(21), &why));
    EXPECT_EQ(why, "the key changed before the command was answered");

    struct Case {
        const char* name;
        QByteArray replyIV;
    };
    for (const Case& c : {Case{"16 bytes", QByteArray(16, 'r')}, Case{"11 bytes", QByteArray(11, 'r')}}) {
        EXPECT_FALSE(guard.enqueue(iv(50000), c.replyIV, nullptr, &why)) << c.name;
        EXPECT_TRUE(why.startsWith("the Reply-IV has")) << c.name;
    }
}

// A full disk refuses the protected commands, says so once, keeps nothing half written, and the
// guard records again once there is room.
TEST(ReplayGuard, AFullDiskRefusesSaysSoOnceAndRecovers)
{
    const QString small = hxtest::tempPath("small-disk");
    const hxtest::SmallVolume volume(small);
    if (!volume.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const QString folder = small + "/seen";
    hxtest::LogFile log;
    ReplayGuard guard;
    guard.setFolder(folder);
    guard.setKey(kKey);
    ASSERT_TRUE(guard.claim(iv(1), iv(2), nullptr));
    // Everything else the disk can hold goes to a filler.
    {
        QFile filler(small + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(512, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    QString why;
    int n = 10;
    // The file's last page still has room for some.
    while (n < 2000 && guard.claim(iv(n), iv(n + 1), &why))
        n += 2;
    ASSERT_LT(n, 2000) << "the disk never filled";
    EXPECT_TRUE(why.startsWith("the seen requests cannot be kept: ")) << why.toStdString();
    const qint64 size = QFileInfo(guard.filePath()).size();
    EXPECT_EQ((size - ReplayGuard::kHeaderSize) % ReplayGuard::kRecordSize, 0) << "nothing half written";
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(guard.claim(iv(5000 + 2 * i), iv(5001 + 2 * i), nullptr)) << i;
    EXPECT_EQ(log.containing("WARN [ReplayGuard] cannot record the seen requests in ").size(), 1);

    ASSERT_TRUE(QFile::remove(small + "/filler"));
    EXPECT_TRUE(guard.claim(iv(6000), iv(6001), &why)) << why.toStdString();
    EXPECT_EQ(log.containing("INFO [ReplayGuard] the seen requests are recorded again in ").size(), 1);

    hxtest::LogFile restartLog(101, "restart.log");
    ReplayGuard restarted;
    restarted.setFolder(folder);
    restarted.setKey(kKey);
    EXPECT_TRUE(restartLog.containing("[ReplayGuard]").isEmpty()) << restartLog.messages().join('\n').toStdString();
    EXPECT_FALSE(restarted.claim(iv(1), iv(2), nullptr));
    EXPECT_FALSE(restarted.claim(iv(n - 2), iv(n - 1), nullptr)) << "the last recorded before the disk filled";
    EXPECT_FALSE(restarted.claim(iv(6000), iv(6001), nullptr));
}

namespace {

// A sync that fails while `failing` is set (as a disk's EIO), and counts the syncs of each
// file it is asked for.
std::atomic<bool> syncFailing{false};
std::atomic<int> syncsOfWatched{0};
std::atomic<ino_t> watchedInode{0};
// The one sync of the watched file (counted from 1) that fails; 0: none.
std::atomic<int> failingSyncOfWatched{0};

int countingSync(int fd)
{
    struct stat st { };
    if (::fstat(fd, &st) == 0 && st.st_ino == watchedInode.load() && ++syncsOfWatched == failingSyncOfWatched.load()) {
        errno = EIO;
        return -1;
    }
    if (syncFailing) {
        errno = EIO;
        return -1;
    }
    return ::fdatasync(fd);
}

ino_t inodeOf(const QString& path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

struct SyncSeam {
    SyncSeam()
    {
        syncFailing = false;
        syncsOfWatched = 0;
        watchedInode = 0;
        failingSyncOfWatched = 0;
    }
    ~SyncSeam()
    {
        syncFailing = false;
        failingSyncOfWatched = 0;
    }
};

} // namespace

// The group commit reaches the disk: the commands of a group wait for a sync of the file that
// holds them, and a sync that fails refuses every command it covered, keeps none of them in the
// file, is said once, and the guard records again once syncs work.
TEST(ReplayGuard, AGroupIsRecordedOnlyOnceItsFileIsSyncedAndAFailedSyncRefusesIt)
{
    const SyncSeam seam;
    hxtest::LogFile log;
    ReplayGuard guard;
    guard.setSyncFunction(&countingSync);
    guard.setFolder(hxtest::tempPath("synced"));
    guard.setKey(kKey);
    const QString path = guard.filePath();
    watchedInode = inodeOf(path);
    ASSERT_NE(watchedInode.load(), 0u);

    std::vector<ReplayGuard::TicketPtr> group;
    for (int i = 0; i < 40; ++i)
        group.push_back(guard.enqueue(iv(2 * i), iv(2 * i + 1), nullptr, nullptr));
    ASSERT_EQ(syncsOfWatched.load(), 0);
    ASSERT_TRUE(guard.waitRecorded(group.back(), nullptr));
    EXPECT_EQ(syncsOfWatched.load(), 1) << "one sync of the file for the whole group";
    for (const auto& ticket : group)
        EXPECT_EQ(ticket->state.load(), ReplayGuard::Ticket::Recorded);
    const qint64 before = QFileInfo(path).size();

    syncFailing = true;
    group.clear();
    for (int i = 100; i < 130; ++i)
        group.push_back(guard.enqueue(iv(2 * i), iv(2 * i + 1), nullptr, nullptr));
    QString why;
    EXPECT_FALSE(guard.waitRecorded(group.front(), &why));
    EXPECT_EQ(why, "the seen requests cannot be kept: Input/output error");
    for (const auto& ticket : group) {
        EXPECT_EQ(ticket->state.load(), ReplayGuard::Ticket::Failed);
        EXPECT_FALSE(guard.takeReplyIV(QByteArray::fromStdString(ticket->replyIV))) << "a refused command is not answered";
    }
    EXPECT_EQ(QFileInfo(path).size(), before) << "nothing of the refused group stays in the file";
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(guard.claim(iv(1000 + 2 * i), iv(1001 + 2 * i), nullptr));
    // A disk that fails its syncs needs someone.
    EXPECT_EQ(log.containing("FATAL [ReplayGuard] cannot record the seen requests in ").size(), 1)
        << log.containing("ReplayGuard").join('\n').toStdString();

    syncFailing = false;
    EXPECT_TRUE(guard.claim(iv(2000), iv(2001), &why)) << why.toStdString();
    EXPECT_EQ(log.containing("the seen requests are recorded again in " + path + " (35 protected commands refused "
                             "meanwhile)")
                  .size(),
              1)
        << log.containing("ReplayGuard").join('\n').toStdString();
}

// On a volume with room for the file's bound but none beside it, the file is compacted where
// it is: every command is recorded, the file never passes its bound, nothing is said, and a
// restart counts nothing as lost and still refuses the latest.
TEST(ReplayGuard, AFileOnAVolumeWithoutRoomForACopyIsCompactedInPlace)
{
    const QString small = hxtest::tempPath("no-room-beside");
    hxtest::SmallVolume volume(small, "256k");
    if (!volume.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const int capacity = 1024; // a bound of 56 KiB, a compacted copy of 28 KiB
    const QString folder = small + "/seen";
    hxtest::LogFile log;
    {
        ReplayGuard guard(capacity);
        guard.setFolder(folder);
        guard.setKey(kKey);
        ASSERT_TRUE(guard.claim(iv(0), iv(1), nullptr));
        // What stays free is what the file needs to reach its bound, and no more.
        ASSERT_TRUE(volume.fill("filler", guard.fileBound() - QFileInfo(guard.filePath()).size()));
        const int total = 5 * capacity;
        for (int i = 1; i < total; ++i) {
            QString why;
            ASSERT_TRUE(guard.claim(iv(2 * i), iv(2 * i + 1), &why)) << i << " " << why.toStdString();
            ASSERT_LE(QFileInfo(guard.filePath()).size(), guard.fileBound()) << i;
        }
        EXPECT_TRUE(log.containing("[ReplayGuard]").isEmpty()) << log.containing("ReplayGuard").join('\n').toStdString();
    }
    hxtest::LogFile restartLog(101, "restart.log");
    ReplayGuard restarted(capacity);
    restarted.setFolder(folder);
    restarted.setKey(kKey);
    EXPECT_TRUE(restartLog.containing("[ReplayGuard]").isEmpty()) << restartLog.messages().join('\n').toStdString();
    const int last = 5 * capacity - 1;
    for (int i = last - capacity + 1; i <= last; i += 97)
        EXPECT_FALSE(restarted.claim(iv(2 * i), iv(2 * i + 1), nullptr)) << i;
}

// A full file that cannot be compacted refuses rather than grow, says so once, tries again after
// a pause (not at every commit) and records again by itself once it can.
TEST(ReplayGuard, AFullFileThatCannotBeCompactedRefusesWithinItsBoundAndComesBack)
{
    const SyncSeam seam;
    const int capacity = 16;
    hxtest::LogFile log;
    ReplayGuard guard(capacity);
    guard.setSyncFunction(&countingSync);
    guard.setFolder(hxtest::tempPath("stuck"));
    guard.setKey(kKey);
    watchedInode = inodeOf(guard.filePath());
    int n = 0;
    while (QFileInfo(guard.filePath()).size() < guard.fileBound()) {
        ASSERT_TRUE(guard.claim(iv(n), iv(n + 1), nullptr));
        n += 2;
    }
    syncFailing = true;
    QString why;
    EXPECT_FALSE(guard.claim(iv(n), iv(n + 1), &why));
    EXPECT_TRUE(why.contains("is full and cannot be compacted: Input/output error")) << why.toStdString();
    const int syncsAfterFirstTry = syncsOfWatched;
    for (int i = 0; i < 50; ++i)
        EXPECT_FALSE(guard.claim(iv(10000 + 2 * i), iv(10001 + 2 * i), nullptr));
    // After pauses of 250 ms, 500 ms, 1 s...: a few tries at most, however slow the machine.
    EXPECT_LE(syncsOfWatched.load() - syncsAfterFirstTry, 3) << "tried again at every commit";
    EXPECT_EQ(QFileInfo(guard.filePath()).size(), guard.fileBound());
    EXPECT_EQ(log.containing("[ReplayGuard] cannot record the seen requests in ").size(), 1);

    syncFailing = false;
    int i = 0;
    const bool back = hxtest::pumpUntil(
        [&] {
            ++i;
            return guard.claim(iv(20000 + 2 * i), iv(20001 + 2 * i), nullptr);
        },
        10000);
    EXPECT_TRUE(back) << "not recorded again once the file could be compacted";
    EXPECT_LT(QFileInfo(guard.filePath()).size(), guard.fileBound());
    EXPECT_EQ(log.containing("INFO [ReplayGuard] the seen requests are recorded again in ").size(), 1);
    EXPECT_TRUE(log.containing("cannot rewrite").isEmpty());
}

// One failed sync of a compaction's cut (the cut itself made) passes by itself: the commands of
// that moment are refused, later ones are recorded again after the pause, the file stays within
// its bound and keeps refusing the latest, and a restart finds nothing lost or damaged.
TEST(ReplayGuard, AFailedSyncOfTheCompactionsCutPassesByItself)
{
    const SyncSeam seam;
    const int capacity = 16;
    const QString folder = hxtest::tempPath("cut-sync");
    hxtest::LogFile log;
    int n = 0;
    {
        ReplayGuard guard(capacity);
        guard.setSyncFunction(&countingSync);
        guard.setFolder(folder);
        guard.setKey(kKey);
        watchedInode = inodeOf(guard.filePath());
        while (QFileInfo(guard.filePath()).size() < guard.fileBound()) {
            ASSERT_TRUE(guard.claim(iv(n), iv(n + 1), nullptr));
            n += 2;
        }
        // The compaction syncs its copy, then its cut: the second fails.
        failingSyncOfWatched = syncsOfWatched + 2;
        QString why;
        EXPECT_FALSE(guard.claim(iv(n), iv(n + 1), &why));
        EXPECT_TRUE(why.contains("is full and cannot be compacted: Input/output error")) << why.toStdString();
        EXPECT_EQ(syncsOfWatched.load(), failingSyncOfWatched.load()) << "not the cut's sync that failed";
        n += 2;
        int tries = 0;
        EXPECT_TRUE(hxtest::pumpUntil(
            [&] {
                ++tries;
                const bool recorded = guard.claim(iv(n), iv(n + 1), &why);
                n += 2;
                return recorded;
            },
            10000))
            << "still refused after " << tries << " tries: " << why.toStdString();
        for (int i = 0; i < 3 * capacity; ++i) {
            ASSERT_TRUE(guard.claim(iv(n), iv(n + 1), &why)) << i << " " << why.toStdString();
            n += 2;
            ASSERT_LE(QFileInfo(guard.filePath()).size(), guard.fileBound()) << i;
        }
        EXPECT_FALSE(guard.claim(iv(n - 2), iv(n - 1), nullptr)) << "the latest is refused";
        EXPECT_EQ(log.containing("INFO [ReplayGuard] the seen requests are recorded again in ").size(), 1)
            << log.containing("ReplayGuard").join('\n').toStdString();
    }
    hxtest::LogFile restartLog(101, "cut-sync-restart.log");
    ReplayGuard restarted(capacity);
    restarted.setFolder(folder);
    restarted.setKey(kKey);
    EXPECT_TRUE(restartLog.containing("[ReplayGuard]").isEmpty()) << restartLog.messages().join('\n').toStdString();
    EXPECT_FALSE(restarted.claim(iv(n - 2), iv(n - 1), nullptr));
}

namespace {

// IVs that differ from their first byte, so that a record torn anywhere is seen as torn.
QByteArray hashedIv(int n)
{
    return QCryptographicHash::hash(QByteArray::number(n), QCryptographicHash::Sha256).left(ReplayGuard::kIvSize);
}

} // namespace

// A kill inside a compaction's copy leaves the newest records copied over the oldest ones up to
// where a page ended, one old record there half written over: the next start says nothing, still
// refuses the latest and compacts again. Damage of the same file is still said.
TEST(ReplayGuard, ACompactionCutShortIsNoDamageButDamageStillIs)
{
    const int capacity = 512; // the copy spans 14 KiB: a page ends inside a record at 8192
    const int header = ReplayGuard::kHeaderSize;
    const int record = ReplayGuard::kRecordSize;
    const int keep = capacity * record;
    struct Case {
        const char* name;
        // From the full file: what the kill or the damage left.
        std::function<void(QByteArray&)> leave;
        const char* line; // said at the restart; empty: nothing
        int lostNewest; // of the newest records, the one no longer refused, or -1
    };
    // The copy's part from `from` to `end` reached the file.
    const auto copy = [=](QByteArray& bytes, int from, int end) {
        bytes.replace(from, end - from, bytes.mid(bytes.size() - keep + (from - header), end - from));
    };
    const auto copyUpTo = [=](QByteArray& bytes, int end) { copy(bytes, header, end); };
    const Case cases[] = {
        {"cut at the second page", [&](QByteArray& b) { copyUpTo(b, 8192); }, "", -1},
        {"cut at a sector", [&](QByteArray& b) { copyUpTo(b, 1024); }, "", -1},
        {"cut at the third page", [&](QByteArray& b) { copyUpTo(b, 12288); }, "", -1},
        // A crash: the copy's later sectors reached the disk, the earlier ones not.
        {"the later sectors written first", [&](QByteArray& b) { copy(b, 12288, header + keep); }, "", -1},
        {"an old record garbled",
         [&](QByteArray& b) { b[header + 3 * record + 5] = char(b[header + 3 * record + 5] ^ 0x10); },
         "were damaged", -1},
        {"a record garbled inside the copied part",
         [&](QByteArray& b) {
             copyUpTo(b, 8192);
             b[header + 2 * record + 5] = char(b[header + 2 * record + 5] ^ 0x10);
         },
         "were damaged", -1},
        {"a newest record garbled",
         [&](QByteArray& b) { b[b.size() - 3 * record + 1] = char(b[b.size() - 3 * record + 1] ^ 0x10); },
         "were damaged: 1 of 1024 records lost", 2 * capacity - 3},
    };
    for (const Case& c : cases) {
        const QString folder =
            hxtest::tempPath(QStringLiteral("cut-copy-%1").arg(QString::fromLatin1(c.name).replace(' ', '-')));
        QString path;
        {
            ReplayGuard guard(capacity);
            guard.setFolder(folder);
            guard.setKey(kKey);
            std::vector<ReplayGuard::TicketPtr> tickets;
            for (int i = 0; i < 2 * capacity; ++i)
                tickets.push_back(guard.enqueue(hashedIv(2 * i), hashedIv(2 * i + 1), nullptr, nullptr));
            ASSERT_TRUE(guard.waitRecorded(tickets.back(), nullptr)) << c.name;
            path = guard.filePath();
            ASSERT_EQ(QFileInfo(path).size(), guard.fileBound()) << c.name << ": full, the next write compacts";
        }
        QByteArray bytes = readAll(path);
        c.leave(bytes);
        writeAll(path, bytes);

        const QString logName = QFileInfo(folder).fileName();
        {
            hxtest::LogFile log(101, logName + ".log");
            ReplayGuard restarted(capacity);
            restarted.setFolder(folder);
            restarted.setKey(kKey);
            QStringList said = log.containing("[ReplayGuard]");
            said.removeIf([](const QString& line) { return line.startsWith("DEBUG "); });
            if (*c.line) {
                EXPECT_TRUE(said.size() == 1 && said.first().contains(c.line))
                    << c.name << "\n" << said.join('\n').toStdString();
            } else {
                EXPECT_TRUE(said.isEmpty()) << c.name << "\n" << said.join('\n').toStdString();
            }
            for (int i = capacity; i < 2 * capacity; i += 7)
                EXPECT_FALSE(restarted.claim(hashedIv(2 * i), hashedIv(2 * i + 1), nullptr)) << c.name << " " << i;
            if (c.lostNewest >= 0) {
                EXPECT_TRUE(restarted.claim(hashedIv(2 * c.lostNewest), hashedIv(2 * c.lostNewest + 1), nullptr)) << c.name;
            }
            // Compacted again, over what the cut copy left.
            std::vector<ReplayGuard::TicketPtr> tickets;
            for (int i = 0; i < capacity; ++i)
                tickets.push_back(restarted.enqueue(hashedIv(100000 + 2 * i), hashedIv(100001 + 2 * i), nullptr, nullptr));
            QString why;
            ASSERT_TRUE(restarted.waitRecorded(tickets.back(), &why)) << c.name << " " << why.toStdString();
            EXPECT_LE(QFileInfo(path).size(), restarted.fileBound()) << c.name;
        }
        hxtest::LogFile log(101, logName + "-again.log");
        ReplayGuard again(capacity);
        again.setFolder(folder);
        again.setKey(kKey);
        EXPECT_TRUE(log.containing("WARN [ReplayGuard]").isEmpty()) << c.name << log.messages().join('\n').toStdString();
        EXPECT_FALSE(again.claim(hashedIv(100000 + 2 * (capacity - 1)), hashedIv(100001 + 2 * (capacity - 1)), nullptr)) << c.name;
    }
}

// A file grown past what the guard keeps (an earlier daemon's) loses nothing by being read only
// as far as the guard keeps: the records before are older, not lost.
TEST(ReplayGuard, RecordsOlderThanWhatTheGuardKeepsAreNotCountedAsLost)
{
    const QString folder = hxtest::tempPath("grown");
    {
        ReplayGuard guard(100);
        guard.setFolder(folder);
        guard.setKey(kKey);
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(guard.claim(iv(2 * i), iv(2 * i + 1), nullptr));
    }
    hxtest::LogFile log;
    ReplayGuard restarted(8);
    restarted.setFolder(folder);
    restarted.setKey(kKey);
    EXPECT_TRUE(log.containing("[ReplayGuard]").isEmpty()) << log.messages().join('\n').toStdString();
    EXPECT_LE(QFileInfo(restarted.filePath()).size(), restarted.fileBound());
    EXPECT_FALSE(restarted.claim(iv(198), iv(199), nullptr));
}

// The earlier form (24-byte records, no header, no count) is read as the earlier daemon read it,
// also with a torn last record (a crash, a short write on a full disk): the torn one dropped,
// the rest refused, only a zeroed record counted as lost, and the file rewritten in the current
// form.
TEST(ReplayGuard, AFileOfTheEarlierFormIsReadAlsoWithATornLastRecord)
{
    struct Case {
        const char* name;
        int torn; // bytes of a last record cut short
        int zeroed; // the request whose record was zeroed, or 0
    };
    const Case cases[] = {
        {"whole", 0, 0},
        {"torn after 8 bytes", 8, 0},
        {"torn after 23 bytes", 23, 0},
        {"torn, one record zeroed", 8, 3},
    };
    for (const Case& c : cases) {
        const QString folder =
            hxtest::tempPath(QStringLiteral("earlier-%1").arg(QString::fromLatin1(c.name).replace(' ', '-')));
        const QString path = obeyFive(folder);
        QByteArray earlier;
        for (int i = 1; i <= 5; ++i)
            earlier += i == c.zeroed ? QByteArray(24, '\0') : iv(2 * i) + iv(2 * i + 1);
        earlier += (iv(90) + iv(91)).left(c.torn);
        writeAll(path, earlier);
        ASSERT_TRUE(QFile::remove(folder + "/" + keyId(path) + ".kept"));

        hxtest::LogFile log(101, QFileInfo(folder).fileName() + ".log");
        {
            ReplayGuard restarted;
            restarted.setFolder(folder);
            restarted.setKey(kKey);
            const QStringList lost = log.containing("records lost");
            if (c.zeroed) {
                EXPECT_EQ(lost.size(), 1) << c.name;
                EXPECT_TRUE(!lost.isEmpty() && lost.first().contains(" 1 of 5 records lost")) << c.name << " "
                                                                                               << lost.join('\n').toStdString();
            } else {
                EXPECT_TRUE(lost.isEmpty()) << c.name << log.messages().join('\n').toStdString();
                EXPECT_EQ(log.containing("ends in a partial record").size(), c.torn ? 1 : 0) << c.name;
            }
            for (int i = 1; i <= 5; ++i)
                EXPECT_EQ(restarted.claim(iv(2 * i), iv(2 * i + 1), nullptr), i == c.zeroed) << c.name << " " << i;
            EXPECT_TRUE(restarted.claim(iv(90), iv(91), nullptr)) << c.name << ": the torn one never ran";
        }
        EXPECT_EQ(QFileInfo(path).size(), ReplayGuard::kHeaderSize + 6 * ReplayGuard::kRecordSize) << c.name;
        ReplayGuard again;
        again.setFolder(folder);
        again.setKey(kKey);
        EXPECT_FALSE(again.claim(iv(2), iv(3), nullptr)) << c.name;
        EXPECT_FALSE(again.claim(iv(90), iv(91), nullptr)) << c.name;
    }
}

// A file that cannot be opened at the start is said once however many commands come, and the
// guard records again by itself once it can be opened.
TEST(ReplayGuard, AFileThatCannotBeOpenedIsSaidOnceAndTriedAgainByItself)
{
    const QString small = hxtest::tempPath("read-only");
    hxtest::SmallVolume volume(small);
    if (!volume.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const QString folder = small + "/seen";
    obeyFive(folder);
    ASSERT_TRUE(volume.setReadOnly(true));
    hxtest::LogFile log;
    ReplayGuard guard;
    guard.setFolder(folder);
    guard.setKey(kKey);
    QString why;
    for (int i = 0; i < 30; ++i)
        EXPECT_FALSE(guard.claim(iv(100 + 2 * i), iv(101 + 2 * i), &why)) << i;
    const QStringList said = log.containing("[ReplayGuard]");
    ASSERT_EQ(said.size(), 1) << said.join('\n').toStdString();
    EXPECT_TRUE(said.first().startsWith("FATAL [ReplayGuard] cannot record the seen requests in ")
                && said.first().contains("Read-only file system"))
        << said.first().toStdString();

    ASSERT_TRUE(volume.setReadOnly(false));
    int i = 0;
    EXPECT_TRUE(hxtest::pumpUntil(
        [&] {
            ++i;
            return guard.claim(iv(1000 + 2 * i), iv(1001 + 2 * i), nullptr);
        },
        10000));
    EXPECT_FALSE(guard.claim(iv(4), iv(5), nullptr)) << "the kept ones were read once it could be opened";
    EXPECT_EQ(log.containing("INFO [ReplayGuard] the seen requests are recorded again in ").size(), 1);
}
