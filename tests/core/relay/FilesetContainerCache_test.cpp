// Which files of a fileset the serving side holds: the container check, the download-all
// check in server and relay mode, and the shared fileset-properties reply.
#include "core/relay/FilesetContainerCache.h"

#include "ContainerFixture.h"

#include "core/foundation/ServingSettings.h"
#include "core/relay/ServerFileMap.h"
#include "core/transport/GPBUtilities.h"

#include "support/LogFile.h"
#include "support/TestRelay.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

using namespace relaytest;

namespace {

class ContainerCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        gDataFolderPath = hxtest::tempPath(QStringLiteral("data"));
        QDir().mkpath(gDataFolderPath);
        hxtest::TestRelay::resetCallbacks();
        relayItem.cacheCallbacks = &hxtest::TestRelay::cacheCallbacks();
    }

    HX::ServerWorkItemNetwork record(quint32 file, char fork, qint64 size, quint32 crc = 0, quint32 version = 0)
    {
        HX::ServerWorkItemNetwork r;
        r.fileNum = file;
        r.fork = fork;
        r.fileSize = size;
        r.fileCRC = crc;
        r.fileVersion = version;
        r.hton();
        return r;
    }

    HX::ServerWorkItem serverItem;
    HX::ServerWorkItem relayItem;
};

} // namespace

TEST_F(ContainerCache, ContainerCheckTable)
{
    const quint32 crc1 = writeFork(gDataFolderPath, 301, 'D', content(1000, 1));
    writeFork(gDataFolderPath, 302, 'D', content(2000, 2));
    const quint32 crc3 = writeFork(gDataFolderPath, 303, 'D', content(300, 3));
    struct Row {
        const char* name;
        QByteArray bytes; // the server's container HX<id>F; empty: none
        bool onlyNeeded;
        int result;
        size_t blocks;
        std::vector<std::pair<bool, bool>> needs;
    };
    const std::vector<ContainerFile> intact{{301, 1000, 0, crc1}, {303, 300, 0, crc3}};
    const Row rows[] = {
        {"no container", QByteArray(), false, -1, 0, {}},
        {"short header", container(7, 2, intact).left(59), false, -4, 0, {}},
        {"damaged magic", container(7, 2, intact, {}, 12, "HXuM"), false, -4, 0, {}},
        {"another fileset", container(8, 2, intact), false, -2, 0, {}},
        {"another version", container(7, 3, intact), false, -3, 0, {}},
        {"every fork present and intact", container(7, 2, intact, "<plist/>"), true, 0, 0, {}},
        {"every fork present, all listed", container(7, 2, intact), false, 0, 2, {{false, false}, {false, false}}},
        {"a missing and a resized fork", container(7, 2, {{301, 1000}, {302, 1999}, {304, 50}}), true, 0, 2,
         {{true, false}, {true, false}}},
        {"a record without sizes needs nothing", container(7, 2, {{305, 0}}), false, 0, 1, {{false, false}}},
        {"a record without sizes is not listed when only the needed are", container(7, 2, {{305, 0}}), true, 0, 0, {}},
        {"second record damaged", container(7, 2, {{301, 1000}, {302, 2000, 0, 0, 0, "HXfz"}}), false, -5, 1,
         {{false, false}}},
        {"more than the volume holds: ask again later", container(7, 2, {{306, quint64(1) << 62}}), true, -5, 1,
         {{true, false}}},
    };
    hxtest::LogFile log;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = HX::getFilesetRevisionContainerFilePath(7, gDataFolderPath);
        QFile::remove(path);
        if (!row.bytes.isEmpty()) {
            ASSERT_TRUE(writeFile(path, row.bytes));
        }
        std::vector<InfoBlock> out;
        EXPECT_EQ(HXBProcessFilesetContainer(7, 2, out, row.onlyNeeded, serverItem), row.result);
        ASSERT_EQ(out.size(), row.blocks);
        for (size_t i = 0; i < row.needs.size(); ++i) {
            EXPECT_EQ(out[i].needDataFork, row.needs[i].first) << i;
            EXPECT_EQ(out[i].needResourceFork, row.needs[i].second) << i;
        }
    }
    EXPECT_EQ(log.containing(QStringLiteral("aborting download of fileset container 7, version 2 because its too big "
                                            "(space required = %1 kb")
                                 .arg((quint64(1) << 62) / 1024))
                  .size(),
              1);
}

TEST_F(ContainerCache, AForkFailingItsCrcIsDeletedAndNeeded)
{
    hxtest::LogFile log;
    const quint32 crc = writeFork(gDataFolderPath, 310, 'D', content(500, 9));
    writeFile(HX::getFilesetRevisionContainerFilePath(9, gDataFolderPath), container(9, 1, {{310, 500, 0, crc ^ 1}}));
    std::vector<InfoBlock> out;
    EXPECT_EQ(HXBProcessFilesetContainer(9, 1, out, true, serverItem), 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0].needDataFork);
    EXPECT_EQ(out[0].record.fileId, 310u);
    EXPECT_FALSE(QFile::exists(HX::getDataFilePath(310, 'D', gDataFolderPath)));
    EXPECT_FALSE(QFile::exists(HX::getCRCFilePath(310, 'D', gDataFolderPath)));
    EXPECT_EQ(log.containing(QStringLiteral("deleted data fork fileID: 310 because of invalid crc")).size(), 1);
}

TEST_F(ContainerCache, RelayContainersAreVersionedAndMustBeRegularFiles)
{
    hxtest::LogFile log;
    qint64 size = -1;
    EXPECT_EQ(HXBFindLocalDravikFile(11, 4, 'F', &size, false, relayItem), -1);
    EXPECT_TRUE(log.containing(QStringLiteral("Cannot open fileset container")).isEmpty())
        << "on a relay the regular-file test fails first";
    EXPECT_EQ(HXBFindLocalDravikFile(11, 4, 'F', &size, false, serverItem), -1);
    EXPECT_EQ(log.containing(QStringLiteral("HXBFilesetContainerIsVersion - Cannot open fileset container:")).size(), 1);

    const QByteArray bytes = container(11, 4, {});
    writeFile(HX::getFilesetRevisionContainerDravikFilePath(11, 4, gDataFolderPath), bytes);
    EXPECT_EQ(HXBFindLocalDravikFile(11, 4, 'F', &size, false, relayItem), 0);
    EXPECT_EQ(size, bytes.size());
    EXPECT_EQ(HXBFindLocalDravikFile(11, 5, 'F', &size, false, relayItem), -1) << "another version";
    EXPECT_EQ(HXBFindLocalDravikFile(11, 4, 'Q', &size, false, relayItem), -1);
}

TEST_F(ContainerCache, ServerListFormCollectsEveryMissingFile)
{
    hxtest::LogFile log;
    writeFork(gDataFolderPath, 20, 'D', content(100, 1));
    const std::vector<HX::ServerWorkItemNetwork> records{record(20, 'D', 100), record(21, 'D', 5),
                                                         record(22, 'D', 0), record(23, 'R', 7)};
    quint32 number = 0, version = 0;
    char fork = 0;
    std::vector<MissingFileInfo> missing;
    EXPECT_EQ(workerThreadFindAllFilesInList(records, &number, &version, &fork, missing, true, serverItem), -1);
    ASSERT_EQ(missing.size(), 2u);
    EXPECT_EQ(missing[0].fileNumber, 21u);
    EXPECT_EQ(missing[1].fileNumber, 23u);
    EXPECT_EQ(missing[1].fork, 'R');
    EXPECT_TRUE(log.containing(QStringLiteral("not found on disk")).isEmpty());
}

TEST_F(ContainerCache, ServerSingleFormStopsAtTheFirstMissingFile)
{
    hxtest::LogFile log;
    writeFork(gDataFolderPath, 20, 'D', content(100, 1));
    const std::vector<HX::ServerWorkItemNetwork> records{record(20, 'D', 101), record(21, 'D', 5, 0, 3),
                                                         record(22, 'D', 6)};
    quint32 number = 0, version = 0;
    char fork = 0;
    std::vector<MissingFileInfo> missing;
    EXPECT_EQ(workerThreadFindAllFilesInList(records, &number, &version, &fork, missing, false, serverItem), -1);
    EXPECT_EQ(number, 20u) << "a fork of another size counts as missing";
    EXPECT_EQ(fork, 'D');
    EXPECT_EQ(log.containing(QStringLiteral("File HX20D incorrect size on disk, fileset could be damaged")).size(), 1);
    EXPECT_TRUE(log.containing(QStringLiteral("HX22D")).isEmpty()) << "later files are not looked at";
}

TEST_F(ContainerCache, RelayModeLetsTheCallbacksDecide)
{
    struct Row {
        const char* name;
        bool secondIsFetched; // else its background check is scheduled
        bool listForm;
        int result;
    };
    const Row rows[] = {
        {"missing then checked in the background, list form", false, true, -1},
        {"missing then checked in the background, single form", false, false, -5},
        {"missing then fetched, list form", true, true, -1},
        {"missing then fetched, single form", true, false, -1},
    };
    quint32 second = 250;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A file of its own per row: an earlier row's background check may still be recording.
        ++second;
        hxtest::TestRelay::resetCallbacks();
        hxtest::TestRelay::reportMissing(150, 'D');
        // Files numbered below 200 are looked up at once; from 200 on in the background unless
        // the relay says to skip that.
        hxtest::TestRelay::skipServerChecks(row.secondIsFetched);
        const std::vector<HX::ServerWorkItemNetwork> records{record(150, 'D', 10), record(second, 'D', 10, 0xABCD)};
        quint32 number = 0, version = 0;
        char fork = 0;
        std::vector<MissingFileInfo> missing;
        EXPECT_EQ(workerThreadFindAllFilesInList(records, &number, &version, &fork, missing, row.listForm, relayItem),
                  row.result);
        if (row.listForm) {
            ASSERT_EQ(missing.size(), 1u);
            EXPECT_EQ(missing[0].fileNumber, 150u);
        } else {
            EXPECT_EQ(number, 150u);
        }
        const auto fetches = hxtest::TestRelay::fetchRequests();
        if (row.secondIsFetched) {
            ASSERT_EQ(fetches.size(), 1u);
            EXPECT_EQ(fetches[0].fileNumber, second);
            EXPECT_EQ(fetches[0].clientCRC, 0xABCDu);
            EXPECT_EQ(fetches[0].replyMarker, 20);
        } else {
            EXPECT_TRUE(fetches.empty());
        }
    }
}

TEST_F(ContainerCache, BackgroundCheckRemembersTheSize)
{
    writeFork(gDataFolderPath, 400, 'D', content(64, 4));
    qint64 size = -1;
    EXPECT_EQ(HXBFindLocalDravikFile(400, 0, 'D', &size, true, relayItem), -5);
    ASSERT_TRUE(processUntil([&] { return HX::ServerFileMap::getFileSize(400, 'D', &size); }));
    EXPECT_EQ(HXBFindLocalDravikFile(400, 0, 'D', &size, true, relayItem), 0);
    EXPECT_EQ(size, 64);

    EXPECT_EQ(HXBFindLocalDravikFile(401, 0, 'D', &size, true, relayItem), -5);
    ASSERT_TRUE(processUntil([] { return HX::ServerFileMap::isNonExistentFile(401, 'D'); }));
    EXPECT_EQ(HXBFindLocalDravikFile(401, 0, 'D', &size, true, relayItem), -1) << "known missing: no second check";
}

TEST_F(ContainerCache, OverlappingPropertiesRequestsShareOneSerialisation)
{
    auto request = [](std::initializer_list<std::pair<quint32, quint32>> pairs) {
        gpb_server::FilesetPropertiesList list;
        for (const auto& [id, version] : pairs) {
            auto* p = list.add_fs_property();
            p->set_id(id);
            p->set_version(version);
            p->set_found(false);
        }
        return list;
    };
    writeFile(HX::getFilesetRevisionContainerFilePath(5, gDataFolderPath), container(5, 1, {}, "<plist>5</plist>"));
    {
        FilesetPropertiesSharedReply a(request({{5, 1}, {6, 2}}), serverItem);
        FilesetPropertiesSharedReply b(request({{6, 2}, {5, 1}, {5, 1}}), serverItem);
        EXPECT_EQ(FilesetPropertiesSharedReply::pendingCount(), 1u);
        FilesetPropertiesSharedReply c(request({{5, 1}, {6, 2}, {7, 1}}), serverItem);
        EXPECT_EQ(FilesetPropertiesSharedReply::pendingCount(), 2u);
        EXPECT_EQ(a.reply(), b.reply());

        gpb_server::FilesetPropertiesList reply;
        ASSERT_TRUE(HX::GPBUtilities::parseMessage(reply, a.reply()));
        ASSERT_EQ(reply.fs_property_size(), 2);
        EXPECT_EQ(reply.fs_property(0).id(), 5u);
        EXPECT_TRUE(reply.fs_property(0).found());
        EXPECT_EQ(reply.fs_property(0).plist_data(), "<plist>5</plist>");
        EXPECT_FALSE(reply.fs_property(1).found());
        EXPECT_FALSE(reply.fs_property(1).askagainlater());
    }
    EXPECT_EQ(FilesetPropertiesSharedReply::pendingCount(), 0u);
}

TEST_F(ContainerCache, RelayPropertiesAskAgainWhileFetching)
{
    writeFile(HX::getFilesetRevisionContainerDravikFilePath(5, 1, gDataFolderPath), container(5, 1, {}, "<p/>"));
    hxtest::TestRelay::reportMissing(6, 'F');
    const QByteArray bytes = FilesetPropertiesSharedReply::serializePropertiesList({{5, 1}, {5, 2}, {6, 1}}, relayItem);
    gpb_server::FilesetPropertiesList reply;
    ASSERT_TRUE(HX::GPBUtilities::parseMessage(reply, bytes));
    ASSERT_EQ(reply.fs_property_size(), 3);
    EXPECT_TRUE(reply.fs_property(0).found());
    EXPECT_FALSE(reply.fs_property(1).found()) << "another version than the one held";
    EXPECT_TRUE(reply.fs_property(1).askagainlater());
    EXPECT_FALSE(reply.fs_property(2).askagainlater()) << "reported missing";
    const auto fetches = hxtest::TestRelay::fetchRequests();
    ASSERT_EQ(fetches.size(), 1u);
    EXPECT_EQ(fetches[0].fileNumber, 5u);
    EXPECT_EQ(fetches[0].version, 2u);
    EXPECT_EQ(fetches[0].fork, 'F');
    EXPECT_EQ(fetches[0].cacheCallbacks, &hxtest::TestRelay::cacheCallbacks());
}
