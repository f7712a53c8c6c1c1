// The relay's memory of its data files and the background checker that fills it.
#include "core/relay/ServerFileMap.h"
#include "core/relay/ServerFileMapWorker.h"
#include "core/relay/ServerFileMapWorkerThread.h"

#include "ContainerFixture.h"

#include "core/foundation/DataFilePaths.h"

#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QThread>

#include <thread>

using HX::ServerFileMap;

namespace {

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

TEST(ServerFileMap, SizesAndMissingFilesAreKeptApart)
{
    ServerFileMap::add(500, 'D', 100);
    ServerFileMap::add(500, 'D', 999);
    qint64 size = -7;
    ASSERT_TRUE(ServerFileMap::getFileSize(500, 'D', &size));
    EXPECT_EQ(size, 100) << "an existing entry keeps its size";

    EXPECT_FALSE(ServerFileMap::getFileSize(500, 'R', &size));
    EXPECT_EQ(size, 100) << "a failed lookup leaves the output alone";
    ServerFileMap::add(500, 'R', 3);
    EXPECT_EQ(ServerFileMap::getMapSize(), 2u) << "the forks of one file are two entries";

    ServerFileMap::addNonExistent(600, 'D');
    EXPECT_TRUE(ServerFileMap::isNonExistentFile(600, 'D'));
    EXPECT_FALSE(ServerFileMap::remove(600, 'D')) << "no size was known";
    EXPECT_FALSE(ServerFileMap::isNonExistentFile(600, 'D'));

    ServerFileMap::addNonExistent(700, 'D');
    ServerFileMap::add(700, 'D', 42);
    EXPECT_TRUE(ServerFileMap::isNonExistentFile(700, 'D'));
    ASSERT_TRUE(ServerFileMap::getFileSize(700, 'D', &size));
    EXPECT_EQ(size, 42);
    EXPECT_TRUE(ServerFileMap::remove(700, 'D'));
    EXPECT_FALSE(ServerFileMap::isNonExistentFile(700, 'D'));

    ServerFileMap::addNonExistent(800, 'R');
    ServerFileMap::clearNonExistentCache();
    EXPECT_EQ(ServerFileMap::getNonExistentMapSize(), 0u);
    EXPECT_EQ(ServerFileMap::getMapSize(), 2u) << "clearing the missing set leaves the sizes";
}

TEST(ServerFileMap, KeyPutsTheForkAboveTheFileId)
{
    EXPECT_EQ(ServerFileMap::key(1, 'D'), (quint64('D') << 32) | 1u);
    EXPECT_EQ(ServerFileMap::key(0xFFFFFFFFu, 'R'), (quint64('R') << 32) | 0xFFFFFFFFu);
    EXPECT_EQ(ServerFileMap::key(5, char(0xC4)), 0xFFFFFFC400000005ull) << "the letter is sign-extended";
}

TEST(ServerFileMapWorkerThread, ChecksInTheBackgroundAndMergesDuplicates)
{
    const QString withFile = hxtest::tempPath(QStringLiteral("a"));
    const QString without = hxtest::tempPath(QStringLiteral("b"));
    writeFile(HX::getDataFilePath(1234, 'D', withFile), QByteArray(777, 'x'));
    QDir().mkpath(HX::getDataFilePath(1235, 'D', withFile)); // a folder in the file's place

    ServerFileMapWorkerThread thread;
    // Queued before the thread runs: the second request of the same file is dropped, its
    // folder (where the file is absent) is never looked at.
    thread.scheduleServerFileCheck({1234, 'D', withFile});
    thread.scheduleServerFileCheck({1234, 'D', without});
    thread.scheduleServerFileCheck({1235, 'D', withFile});
    thread.scheduleServerFileCheck({1236, 'R', withFile});
    EXPECT_EQ(thread.pendingCount(), 3);
    thread.start();

    ASSERT_TRUE(relaytest::processUntil(
        [] { return ServerFileMap::getMapSize() + ServerFileMap::getNonExistentMapSize() == 3u; }));
    qint64 size = 0;
    ASSERT_TRUE(ServerFileMap::getFileSize(1234, 'D', &size));
    EXPECT_EQ(size, 777);
    EXPECT_TRUE(ServerFileMap::isNonExistentFile(1235, 'D')) << "a folder counts as missing";
    EXPECT_TRUE(ServerFileMap::isNonExistentFile(1236, 'R'));
}

// On a relay the first background check comes from a request's worker thread, which runs no
// event loop: the daily clearing of the missing files must still happen. (Run in a process of
// their own these tests make the worker; in a shared one they find it made and still check
// that its clearing runs.)
TEST(ServerFileMapWorker, MissingFilesAreForgottenOnScheduleWhenARequestThreadMadeTheWorker)
{
    ServerFileMapWorker::setClearingIntervalForTests(std::chrono::milliseconds(50));
    const QString folder = hxtest::tempPath(QStringLiteral("data"));
    ServerFileMap::addNonExistent(4242, 'D');
    // A request thread: a QThread that runs one item and ends, as the relay's workers do.
    class RequestThread : public QThread {
    public:
        QString folder;
        void run() override { ServerFileMapWorker::scheduleServerFileCheck(4343, 'D', folder); }
    } request;
    request.folder = folder;
    request.start();
    ASSERT_TRUE(request.wait(10000));
    ASSERT_TRUE(relaytest::processUntil([] { return !ServerFileMap::isNonExistentFile(4242, 'D'); }));
    // The clearing repeats.
    ServerFileMap::addNonExistent(4242, 'D');
    EXPECT_TRUE(relaytest::processUntil([] { return !ServerFileMap::isNonExistentFile(4242, 'D'); }));
}

TEST(ServerFileMapWorker, MissingFilesAreForgottenOnScheduleWhenAPlainThreadMadeTheWorker)
{
    ServerFileMapWorker::setClearingIntervalForTests(std::chrono::milliseconds(50));
    const QString folder = hxtest::tempPath(QStringLiteral("data"));
    ServerFileMap::addNonExistent(4242, 'D');
    std::thread([&] { ServerFileMapWorker::scheduleServerFileCheck(4343, 'D', folder); }).join();
    EXPECT_TRUE(relaytest::processUntil([] { return !ServerFileMap::isNonExistentFile(4242, 'D'); }));
}
