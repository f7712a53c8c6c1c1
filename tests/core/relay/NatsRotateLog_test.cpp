// Rotated message-bus log files: the nine newest kept, the rest deleted, at local midnight.
#include "core/relay/NatsRotateLog.h"

#include "core/foundation/ProcessFlags.h"

#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <thread>

namespace {

// Creates the files in order, oldest first, each with a later birth and modification time
// than the one before (the file system's clock is coarse: a file is made again until its
// birth time has moved on).
void create(const QString& folder, const QStringList& names)
{
    QDir().mkpath(folder);
    QDateTime stamp = QDateTime::currentDateTime().addSecs(-10000);
    QDateTime previousBirth;
    for (const QString& name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        for (int attempt = 0; attempt < 1000; ++attempt) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("x");
            file.close();
            const QDateTime birth = QFileInfo(path).birthTime();
            if (!birth.isValid() || !previousBirth.isValid() || birth > previousBirth) {
                previousBirth = birth;
                break;
            }
            QFile::remove(path);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(stamp, QFileDevice::FileModificationTime);
        stamp = stamp.addSecs(60);
    }
}

QStringList remaining(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

QStringList numbered(const QString& stem, int from, int to)
{
    QStringList names;
    for (int i = from; i <= to; ++i)
        names << QStringLiteral("%1.%2").arg(stem).arg(i, 2, 10, QLatin1Char('0'));
    return names;
}

} // namespace

TEST(NatsRotateLog, KeepsTheNineNewest)
{
    struct Row {
        const char* name;
        QStringList created; // oldest first
        QStringList kept;
    };
    const QStringList twelve = numbered(QStringLiteral("nats-server.log"), 1, 12);
    const QStringList nine = numbered(QStringLiteral("nats-dravik.log"), 1, 9);
    QStringList mixed;
    for (int i = 1; i <= 5; ++i)
        mixed << QStringLiteral("nats-dravik.log.%1").arg(i) << QStringLiteral("nats-server.log.%1").arg(i);
    const Row rows[] = {
        {"twelve files lose the three oldest", twelve, twelve.mid(3)},
        {"nine files stay", nine, nine},
        {"both patterns count together", mixed, mixed.mid(1)},
    };
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString folder = hxtest::tempPath(QStringLiteral("logs%1").arg(index++));
        create(folder, row.created);
        NatsRotateLog rotate;
        rotate.setLogDirectory(folder);
        rotate.cleanOldLogFiles();
        QStringList kept = row.kept;
        kept.sort();
        EXPECT_EQ(remaining(folder), kept);
    }
}

TEST(NatsRotateLog, LeavesOtherNamesAndFoldersAlone)
{
    const QString folder = hxtest::tempPath(QStringLiteral("logs"));
    QStringList names{QStringLiteral("nats-server.log"), QStringLiteral("hxdravik.log.1")};
    create(folder, names);
    QDir(folder).mkdir(QStringLiteral("nats-server.log.old"));
    const QStringList rotated = numbered(QStringLiteral("nats-server.log"), 1, 11);
    create(folder, rotated);

    NatsRotateLog rotate;
    rotate.setLogDirectory(folder);
    rotate.cleanOldLogFiles();
    QStringList expected = names + rotated.mid(2) + QStringList{QStringLiteral("nats-server.log.old")};
    expected.sort();
    EXPECT_EQ(remaining(folder), expected);
}

TEST(NatsRotateLog, FirstCleanUpAtTheNextLocalMidnight)
{
    const QDateTime local(QDate(2026, 3, 14), QTime(23, 59, 30));
    setUnitTestCurrentTime(static_cast<long>(local.toSecsSinceEpoch()));
    NatsRotateLog rotate;
    rotate.start();
    EXPECT_TRUE(rotate.startTimer().isActive());
    EXPECT_TRUE(rotate.startTimer().isSingleShot());
    EXPECT_EQ(rotate.startTimer().interval(), 30000);
    EXPECT_FALSE(rotate.dailyTimer().isActive());

    // The start timer's firing starts the daily timer once, however often it fires.
    rotate.scheduleNextRun();
    rotate.scheduleNextRun();
    EXPECT_TRUE(rotate.dailyTimer().isActive());
    EXPECT_EQ(rotate.dailyTimer().interval(), 86400000);
    setUnitTestCurrentTime(0);
}
