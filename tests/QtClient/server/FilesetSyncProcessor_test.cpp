// The HTTPS fileset synchronisation without a network: the metadata requests on the bus and
// their 24-hour cache, the download plan over an index, and the outcomes of a revision's file
// download that need no transfer (not available yet, an index already there, a data file
// without a URL, an index that does not parse).
#include "support/DataRoot.h"
#include "support/LogFile.h"
#include "support/RecordingMessagingController.h"
#include "support/TestRoot.h"

#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/server/FilesetSyncProcessor.h"
#include "QtClient/settings/PathTool.h"

#include "core/http/NetworkReplyWrapper.h"
#include "core/messaging/MessagingNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace std::chrono_literals;
using gpb_https_filesets::Status;

// Answers metadata requests from a table of statuses per revision ID and records each request.
class MetadataBus : public hxtest::RecordingMessagingController {
public:
    // A revision with no entry here is answered with Success, so tests list just the revisions
    // that should get another status.
    std::map<uint32_t, Status> statuses;
    // This list, subjects and timeouts grow by one element per call, so the same position in all
    // three belongs to one request. Tests use its size to tell a cache hit from a real request.
    std::vector<gpb_https_filesets::RevisionMetadataRequest> requests;
    std::vector<QByteArray> subjects;
    std::vector<std::chrono::milliseconds> timeouts;
    QByteArray rawReply; // sent as it is when not empty
    // Makes the reply a metadata list without items, which still parses, unlike the bytes put in
    // rawReply.
    bool emptyReply = false;

    msg::Message request(const msg::Message& message, const std::chrono::milliseconds& timeout,
                         const msg::Headers&) override
    {
        subjects.push_back(message.subject());
        timeouts.push_back(timeout);
        gpb_https_filesets::RevisionMetadataRequest request;
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(request.ParseFromArray(message.payload().constData(), int(message.payload().size())));
        requests.push_back(request);
        // Comes after the recording, so a request answered with raw bytes still counts in
        // requests.
        if (!rawReply.isEmpty())
            return msg::Message("reply", rawReply);
        gpb_https_filesets::RevisionMetadataList list;
        for (const auto& item : request.items()) {
            if (emptyReply)
                break;
            // One answer per item, in the order asked; the tests on the order of results depend on
            // this.
            auto* answer = list.add_items();
            answer->set_revision_id(item.revision_id());
            answer->set_fileset_version(item.version());
            const auto status = statuses.find(item.revision_id());
            answer->set_status(status == statuses.end() ? gpb_https_filesets::Success : status->second);
            // The answer has an index URL but no data URLs. The missing download link test needs
            // that gap, and an index that really has to be downloaded fails at this address.
            answer->set_index_url("https://127.0.0.1:1/index");
        }
        const std::string bytes = list.SerializeAsString();
        return msg::Message("reply", QByteArray::fromStdString(bytes));
    }
};

std::vector<uint32_t> revisionsOf(const gpb_https_filesets::RevisionMetadataRequest& request)
{
    std::vector<uint32_t> ids;
    for (const auto& item : request.items())
        ids.push_back(item.revision_id());
    return ids;
}

std::vector<uint32_t> revisionsOf(const gpb_https_filesets::RevisionMetadataList& list)
{
    std::vector<uint32_t> ids;
    for (const auto& item : list.items())
        ids.push_back(item.revision_id());
    return ids;
}

// Each item asks for version 1, so these requests share cache entries with fetchMetadata(id, 1).
gpb_https_filesets::RevisionMetadataRequest requestFor(std::initializer_list<uint32_t> revisions)
{
    gpb_https_filesets::RevisionMetadataRequest request;
    for (uint32_t id : revisions) {
        auto* item = request.add_items();
        item->set_revision_id(id);
        item->set_version(1);
    }
    return request;
}

class FilesetSyncMetadata : public ::testing::Test {
protected:
    // Each test gets its own bus and processor, so request counts start at zero. The bus is
    // declared before the processor that receives its address, and is therefore destroyed after
    // it.
    void SetUp() override { sync.init(&bus); }
    MetadataBus bus;
    FilesetSyncProcessor sync;
};

TEST_F(FilesetSyncMetadata, OneEncryptedSubjectRequestCarriesTheItems)
{
    const auto list = sync.fetchMetadata(requestFor({5, 6}));
    ASSERT_EQ(bus.requests.size(), 1u);
    EXPECT_EQ(bus.subjects[0], msg::kTopicHttpsFilesetMetadataRequest);
    EXPECT_EQ(bus.timeouts[0], 3000ms);
    EXPECT_EQ(revisionsOf(bus.requests[0]), (std::vector<uint32_t>{5, 6}));
    EXPECT_EQ(revisionsOf(list), (std::vector<uint32_t>{5, 6}));
}

// The counts add up as follows: revision 7 version 1 asks once for two calls (1), version 2 asks
// anew (2), and revision 8 asks on both calls (4). Only the expiry at the end brings a fifth
// request.
TEST_F(FilesetSyncMetadata, SuccessIsKeptForADayOtherAnswersAreAskedAgain)
{
    bus.statuses[8] = gpb_https_filesets::Queued;
    sync.fetchMetadata(7, 1);
    sync.fetchMetadata(7, 1);
    EXPECT_EQ(bus.requests.size(), 1u) << "a Success answer is cached";
    sync.fetchMetadata(7, 2);
    EXPECT_EQ(bus.requests.size(), 2u) << "another version is another revision";

    sync.fetchMetadata(8, 1);
    sync.fetchMetadata(8, 1);
    EXPECT_EQ(bus.requests.size(), 4u) << "Queued is asked on every call";

    // A day is 86400 s. This step stops one second short of it, so the cached answer still holds;
    // the next step makes 86401 s in total and the entry has expired.
    FilesetSyncProcessor::advanceClockForTests(86399s);
    sync.fetchMetadata(7, 1);
    EXPECT_EQ(bus.requests.size(), 4u);
    FilesetSyncProcessor::advanceClockForTests(2s);
    EXPECT_EQ(sync.fetchMetadata(7, 1).status(), gpb_https_filesets::Success);
    EXPECT_EQ(bus.requests.size(), 5u) << "expired after 24 hours";
}

TEST_F(FilesetSyncMetadata, ANonSuccessAnswerKeepsTheCachedSuccess)
{
    sync.fetchMetadata(7, 1);
    gpb_https_filesets::RevisionMetadataList later;
    auto* item = later.add_items();
    item->set_revision_id(7);
    item->set_fileset_version(1);
    item->set_status(gpb_https_filesets::Error);
    // Hands the Error answer straight to the cache, without the bus. The bus would answer Success
    // for revision 7 anyway, so it is the count of one request that proves the cached entry
    // survived.
    sync.cacheIfFilesetIsAvailable(later);
    EXPECT_EQ(sync.fetchMetadata(7, 1).status(), gpb_https_filesets::Success);
    EXPECT_EQ(bus.requests.size(), 1u);
}

TEST_F(FilesetSyncMetadata, OnlyUncachedRevisionsAreSentAndCachedAnswersComeFirst)
{
    sync.fetchMetadata(requestFor({2, 4}));
    // 2 and 4 come from the cache and 1 and 3 from the bus, so the result is 2, 4, 1, 3 and not
    // the order asked. Callers must match answers by revision ID, not by position.
    const auto list = sync.fetchMetadata(requestFor({1, 2, 3, 4}));
    ASSERT_EQ(bus.requests.size(), 2u);
    EXPECT_EQ(revisionsOf(bus.requests[1]), (std::vector<uint32_t>{1, 3}));
    EXPECT_EQ(revisionsOf(list), (std::vector<uint32_t>{2, 4, 1, 3}));

    // Revision 1 was cached by the second call and revision 2 by the first, so a partly cached
    // request also stores what it fetched.
    sync.fetchMetadata(requestFor({1, 2}));
    EXPECT_EQ(bus.requests.size(), 2u) << "all cached: no request";
}

TEST_F(FilesetSyncMetadata, FoundOnStorageUnlessNotFound)
{
    // Error and Queued count as found as well; a true result does not mean that the files can be
    // downloaded now.
    const std::pair<Status, bool> rows[] = {
        {gpb_https_filesets::Success, true},
        {gpb_https_filesets::Queued, true},
        {gpb_https_filesets::Error, true},
        {gpb_https_filesets::NotFound, false},
    };
    // Each row takes a new revision ID, since the Success cached for the first row would otherwise
    // answer the rows after it.
    uint32_t revision = 100;
    for (const auto& [status, found] : rows) {
        bus.statuses[revision] = status;
        EXPECT_EQ(sync.filesetFoundOnStorageService(revision, 1), found) << "status " << int(status);
        ++revision;
    }
}

TEST_F(FilesetSyncMetadata, AnEmptyReplyIsNotSuccess)
{
    // The call for a single revision turns a missing answer into the status Error instead of
    // throwing.
    bus.emptyReply = true;
    EXPECT_EQ(sync.fetchMetadata(9, 1).status(), gpb_https_filesets::Error);
}

TEST(FilesetSyncMetadataErrors, NoControllerAFailedRequestOrAnUnreadableReplyThrow)
{
    // A std::string, so that EXPECT_EQ compares the text of what() and not two pointers. A missing
    // controller and an unreadable reply must give this same text.
    const std::string kText =
        "FilesetSyncProcessor::fetchFilesetMetaInfoFromNats failing to request http fileset metadata via nats";
    FilesetSyncProcessor sync;
    try {
        sync.fetchMetadata(1, 1);
        ADD_FAILURE() << "no controller";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(e.what(), kText);
    }

    hxtest::RecordingMessagingController failing; // its request throws
    sync.init(&failing);
    // The expected type is logic_error, which the runtime_error of the other two cases would not
    // satisfy, as neither derives from the other. Both entry points let the exception out to their
    // caller.
    EXPECT_THROW(sync.filesetFoundOnStorageService(1, 1), std::logic_error);
    EXPECT_THROW(sync.processFilesetFiles(1, 1, {}), std::logic_error);

    MetadataBus garbage;
    garbage.rawReply = QByteArray("\xff\xff\xff", 3);
    sync.init(&garbage);
    try {
        sync.fetchMetadata(1, 1);
        ADD_FAILURE() << "an unreadable reply";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(e.what(), kText);
    }
    // With no raw bytes set, the bus builds a normal answer again. The second request and its
    // Success show that the unreadable reply left nothing behind in the cache.
    garbage.rawReply.clear();
    EXPECT_EQ(sync.fetchMetadata(1, 1).status(), gpb_https_filesets::Success) << "nothing was cached before";
    EXPECT_EQ(garbage.requests.size(), 2u);
}

// --- the download plan -------------------------------------------------------------------

struct Sized {
    uint32_t id;
    uint64_t data;
    // A file's share of the data file is data plus resource: {2, 20, 5} takes 25 bytes, and {1,
    // 10} has no resource and takes 10.
    uint64_t resource = 0;
};

// The order of the files matters: the index holds sizes and no offsets, so a file starts where the
// sizes before it add up to.
gpb_https_filesets::DataIndexEntry dataEntry(uint32_t suffix, std::initializer_list<Sized> files)
{
    gpb_https_filesets::DataIndexEntry entry;
    entry.set_data_suffix(suffix);
    for (const Sized& f : files) {
        auto* file = entry.add_entries();
        file->set_file_id(f.id);
        file->set_compressed_data_size(f.data);
        file->set_compressed_resource_size(f.resource);
    }
    return entry;
}

// "suffix:first-last[ids]" per planned range.
QStringList describe(const FilesetSyncProcessor::DownloadPlan& plan)
{
    QStringList out;
    for (const auto& [entry, range] : plan) {
        QStringList ids;
        for (const auto& file : entry.entries())
            ids << QString::number(file.file_id());
        // The end is the last byte and belongs to the range, so 0-34 is 35 bytes. A range without
        // an end is printed as "open".
        out << QStringLiteral("%1:%2-%3[%4]")
                   .arg(entry.data_suffix())
                   .arg(range.start)
                   .arg(range.end ? QString::number(*range.end) : QStringLiteral("open"))
                   .arg(ids.join(','));
    }
    return out;
}

class FilesetSyncPlan : public ::testing::Test {
protected:
    // Planning needs a data root too, because it writes to disk: each empty file in the index gets
    // an empty passive copy.
    hxtest::DataRoot m_dataRoot;
};

TEST_F(FilesetSyncPlan, RunsOfWantedFiles)
{
    // In data file 0 the files lie at 0-9, 10-34, 35-64 and 65-104. In data file 7, file 5 lies at
    // 0-99, file 6 has no bytes, file 8 lies at 100-149 and file 9 is the single byte 150.
    gpb_https_filesets::Index index;
    *index.add_entries() = dataEntry(0, {{1, 10}, {2, 20, 5}, {3, 30}, {4, 40}});
    *index.add_entries() = dataEntry(7, {{5, 100}, {6, 0}, {8, 50}, {9, 1}});

    struct Row {
        const char* name;
        std::set<uint64_t> wanted;
        QStringList plan;
    };
    // Neighbouring wanted files are merged into one range. Wanting 1, 2 and 4 leaves a gap at
    // 35-64, hence two ranges; wanting 5 and 8 gives one, as the empty file 6 between them takes
    // no bytes and is not listed in the plan.
    const Row rows[] = {
        {"an unwanted file splits the range", {1, 2, 4}, {"0:0-34[1,2]", "0:65-104[4]"}},
        {"a run reaching the end of the data file", {3, 4}, {"0:35-104[3,4]"}},
        {"an empty file between wanted files does not split", {5, 8}, {"7:0-149[5,8]"}},
        {"an empty wanted file is no range", {6}, {}},
        {"runs in two data files", {4, 5}, {"0:65-104[4]", "7:0-99[5]"}},
        {"unknown IDs are passed over", {77, 9}, {"7:150-150[9]"}},
        {"nothing wanted", {}, {}},
    };
    for (const Row& row : rows) {
        // Names the row in a failure message, as the assertion's line is the same for all rows.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(describe(FilesetSyncProcessor::identifyDownloadRangesPerDataSuffix(index, row.wanted)), row.plan);
    }
}

TEST_F(FilesetSyncPlan, EmptyFilesGetEmptyPassiveCopiesWantedOrNot)
{
    // Puts old content in the place of empty file 6. An existing copy has to be cut to zero bytes,
    // not merely left because it exists.
    const QString stale = HX::PathTool::getPassivePathForFile(6);
    QFile old(stale);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old bytes");
    // Closing writes the buffered bytes to disk, so the plan meets a file that really has content.
    old.close();

    gpb_https_filesets::Index index;
    *index.add_entries() = dataEntry(0, {{5, 10}, {6, 0}, {7, 0, 0}});
    // The returned plan is ignored; the test looks at the files left on disk. File 6 and file 7
    // are not wanted and still get their copies.
    FilesetSyncProcessor::identifyDownloadRangesPerDataSuffix(index, {5});
    for (uint32_t id : {6u, 7u}) {
        const QFileInfo copy(HX::PathTool::getPassivePathForFile(id));
        EXPECT_TRUE(copy.isFile()) << id;
        EXPECT_EQ(copy.size(), 0) << id;
    }
    EXPECT_FALSE(QFile::exists(HX::PathTool::getPassivePathForFile(5))) << "not downloaded by the plan";
}

TEST_F(FilesetSyncPlan, AnEmptyCopyThatCannotBeCreatedThrows)
{
    // A folder at the path of the passive copy makes opening a file there for writing fail.
    ASSERT_TRUE(QDir().mkpath(HX::PathTool::getPassivePathForFile(6)));
    gpb_https_filesets::Index index;
    *index.add_entries() = dataEntry(0, {{6, 0}});
    try {
        // Nothing is wanted here, yet the call throws: empty copies are made for the whole index,
        // so one that fails stops the plan.
        FilesetSyncProcessor::identifyDownloadRangesPerDataSuffix(index, {});
        ADD_FAILURE() << "a folder in the way";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "[identifyDownloadRangesPerDataSuffix]: Unable to create file empty file for fileId 6");
    }
}

// --- a revision's files without a transfer -------------------------------------------------

class FilesetSyncFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Shortens the pauses between download attempts to 1 ms, since a test below runs into a
        // failing index download.
        DownloadManager::setRetryPauseForTests(1ms);
        NetworkPrivate::NetworkReplyWrapper::setRetryDelayMs(1);
        sync.init(&bus);
    }
    // Fixed to revision 50 version 1, so tests that rely on this file must call
    // processFilesetFiles(50, 1, ...).
    static QString indexPath() { return HX::PathTool::getFilesetIndexPathFor(50, 1); }
    static void writeIndex(const QByteArray& bytes)
    {
        QFile file(indexPath());
        // A fatal assertion leaves just this helper, not the test calling it. On a normal return
        // the destructor of file closes it, so the bytes are on disk before the processor reads
        // them.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    hxtest::DataRoot m_dataRoot;
    hxtest::LogFile log;
    MetadataBus bus;
    FilesetSyncProcessor sync;
};

TEST_F(FilesetSyncFiles, NotAvailableYetReturnsTheStatusAndFetchesNothing)
{
    // The same revision serves all three rounds because answers other than Success are not cached,
    // so each new status reaches the processor. The return value is the status as a number.
    for (Status status : {gpb_https_filesets::NotFound, gpb_https_filesets::Error, gpb_https_filesets::Queued}) {
        bus.statuses[50] = status;
        EXPECT_EQ(sync.processFilesetFiles(50, 1, {1}), int(status));
    }
    EXPECT_FALSE(QFile::exists(indexPath()));
    EXPECT_EQ(log.containing("HTTP Fileset Metadata not available yet or failed to fetch 50").size(), 3);
}

TEST_F(FilesetSyncFiles, AnIndexAlreadyThereIsUsedWithoutADownload)
{
    gpb_https_filesets::Index index;
    *index.add_entries() = dataEntry(0, {{1, 10}, {2, 0}});
    writeIndex(QByteArray::fromStdString(index.SerializeAsString()));
    // The index URL points where nothing listens: any download would fail.
    EXPECT_EQ(sync.processFilesetFiles(50, 1, {}), 0);
    // File 2 is empty, so its copy appears even with nothing wanted. It proves that the existing
    // index was read and planned, not just that the call returned 0.
    EXPECT_TRUE(QFileInfo(HX::PathTool::getPassivePathForFile(2)).isFile());
    EXPECT_TRUE(QFile::exists(indexPath()));
}

TEST_F(FilesetSyncFiles, AWantedFileWithoutADataUrlFailsTheCall)
{
    gpb_https_filesets::Index index;
    *index.add_entries() = dataEntry(3, {{1, 10}});
    writeIndex(QByteArray::fromStdString(index.SerializeAsString()));
    // Metadata and index are both fine here. The call fails at the planned range 0-9 of data file
    // 3, for which the metadata answer has no URL.
    EXPECT_EQ(sync.processFilesetFiles(50, 1, {1}), -1);
    EXPECT_EQ(log.containing("Missing download link for data_suffix 3 per fileset 50").size(), 1);
    EXPECT_FALSE(QFile::exists(HX::PathTool::getPassivePathForFile(1)));
}

TEST_F(FilesetSyncFiles, AnUnreadableIndexIsSetAsideSoItIsFetchedAgain)
{
    writeIndex(QByteArray("\xff\xff\xff\xff", 4));
    // The call that finds the bad index renames it and returns -1 without trying a download
    // itself; the next call finds no index and tries one.
    EXPECT_EQ(sync.processFilesetFiles(50, 1, {1}), -1);
    EXPECT_EQ(log.containing("Failed to parse index for fileset 50: Failed to parse index file: " + indexPath()).size(),
              1);
    EXPECT_FALSE(QFile::exists(indexPath()));
    EXPECT_TRUE(QFile::exists(indexPath() + ".corrupt")) << "kept, not lost";

    // Fetched again: nothing listens at the index URL, and no index is left behind.
    EXPECT_EQ(sync.processFilesetFiles(50, 1, {1}), -1);
    // Exactly one download failure is logged over both calls, and it belongs to the second.
    EXPECT_EQ(log.containing("Failed to download index for fileset 50").size(), 1);
    EXPECT_FALSE(QFile::exists(indexPath()));
}

TEST_F(FilesetSyncFiles, StartingEmptiesTheTemporaryFolderAndKeepsIndexes)
{
    writeIndex("index");
    const QDir temp = FilesetSyncProcessor::tempDataFolder();
    // A subfolder as well as a file, because both have to go while the temporary folder itself
    // stays.
    ASSERT_TRUE(QDir().mkpath(temp.filePath("sub")));
    QFile leftover(temp.filePath("data-abc123"));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    FilesetSyncProcessor::initTempStorage();
    EXPECT_TRUE(temp.exists());
    EXPECT_TRUE(temp.entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_TRUE(QFile::exists(indexPath()));
}

// --- the container's HTTPS step -------------------------------------------------------------

class FilesetSyncContainer : public ::testing::Test {
protected:
    void SetUp() override
    {
        sync.init(&bus);
        // The processor and the fetcher are set through static calls and shared by all containers,
        // so the fixture must set them before a test and take them back afterwards.
        HX::FilesetContainer::setHttpsSyncProcessor(&sync);
        HX::FilesetContainer::setContainerFetcher([this](uint, uint, char, const QString&) {
            ++serverFetches;
            // The tests below expect 13 from downloadFilesetContainer even when this fetcher has
            // run, so its 5 is not what the caller gets.
            return 5;
        });
    }
    // Runs before the fixture's members are destroyed, so no later container can reach this sync
    // or the captured this.
    void TearDown() override
    {
        HX::FilesetContainer::setHttpsSyncProcessor(nullptr);
        HX::FilesetContainer::setContainerFetcher({});
    }
    static HX::FilesetContainer revision(uint id)
    {
        return HX::FilesetContainer(nullptr, id, 1, 12, QStringLiteral("n"), QStringLiteral("1.0"), kFSIdle, 0);
    }
    hxtest::DataRoot m_dataRoot;
    hxtest::LogFile log;
    MetadataBus bus;
    FilesetSyncProcessor sync;
    int serverFetches = 0;
};

TEST_F(FilesetSyncContainer, QueuedThreeTimesThenTheServerIsAsked)
{
    bus.statuses[70] = gpb_https_filesets::Queued;
    // One container object is kept for all four calls, as the test is about repeated attempts for
    // the same revision.
    HX::FilesetContainer r = revision(70);
    for (int call = 0; call < 3; ++call)
        EXPECT_EQ(r.downloadFilesetContainer(), 13) << call;
    EXPECT_EQ(serverFetches, 0);
    EXPECT_EQ(log.containing("The fileset metadata is not available yet via HTTP for revision 70, trying later").size(),
              3);
    // The fourth call still asks the bus first, which makes four requests, and turns to the server
    // when the answer is Queued once more.
    r.downloadFilesetContainer();
    EXPECT_EQ(serverFetches, 1);
    EXPECT_EQ(log.containing("falling back to the old way").size(), 1);
    EXPECT_EQ(bus.requests.size(), 4u);
}

TEST_F(FilesetSyncContainer, NotFoundErrorOrAFailedRequestGoStraightToTheServer)
{
    bus.statuses[71] = gpb_https_filesets::NotFound;
    bus.statuses[72] = gpb_https_filesets::Error;
    // One call each is enough to reach the server: unlike Queued, these statuses are not waited
    // on. The result is 13 here too, so the return value does not tell waiting from falling back;
    // serverFetches does.
    EXPECT_EQ(revision(71).downloadFilesetContainer(), 13);
    EXPECT_EQ(revision(72).downloadFilesetContainer(), 13);
    EXPECT_EQ(serverFetches, 2);

    // The exception from the metadata request must not leave downloadFilesetContainer; it is
    // logged and the server is asked, as the third fetch shows.
    FilesetSyncProcessor unlinked; // no controller: the metadata request throws
    HX::FilesetContainer::setHttpsSyncProcessor(&unlinked);
    EXPECT_EQ(revision(73).downloadFilesetContainer(), 13);
    EXPECT_EQ(serverFetches, 3);
    EXPECT_EQ(log.containing("Failed to download fileset container via HTTP for filesetId 73, falling back to the old way.")
                  .size(),
              1);
}

} // namespace
