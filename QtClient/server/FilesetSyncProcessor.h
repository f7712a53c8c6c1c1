#pragma once
// Fetches the files of fileset revisions from the HTTPS storage service: asks the management
// server over the message bus where a revision's container, index and data files are, fetches
// the revision's index once into the data root, downloads the byte ranges of the data files that
// hold the wanted files and unpacks them into their passive copies. Successful answers are kept
// for 24 hours. Runs on the caller's thread; downloads and the bus request block it.

#include "halvex/hx_gpb/HttpsFilesets.pb.h"

#include "QtClient/server/DownloadManager.h"

#include <QDir>
#include <QString>

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace msg {
class MessagingControllerBase;
}

class FilesetSyncProcessor {
public:
    // One planned download: the wanted files of one contiguous run inside one data file, and
    // the run's bytes.
    using DownloadPlan = std::vector<std::pair<gpb_https_filesets::DataIndexEntry, DownloadRange>>;
    // The sizes a file's data and resource forks unpack to, when the caller knows them.
    using ExpectedSizes = std::map<uint64_t, std::pair<uint64_t, uint64_t>>;

    FilesetSyncProcessor();
    virtual ~FilesetSyncProcessor();
    FilesetSyncProcessor(const FilesetSyncProcessor&) = delete;
    FilesetSyncProcessor& operator=(const FilesetSyncProcessor&) = delete;

    // data root + "tmp_data" (not created here).
    static QDir tempDataFolder();
    // Empties the temporary folder (removes and recreates it).
    static void initTempStorage();

    void init(msg::MessagingControllerBase* controller);

    // Cached answers first, then the server's answers for the rest; throws what the bus
    // request throws.
    gpb_https_filesets::RevisionMetadataList fetchMetadata(gpb_https_filesets::RevisionMetadataRequest request);
    // The revision's metadata; an answer without any item counts as Error.
    gpb_https_filesets::RevisionMetadata fetchMetadata(gpb_https_filesets::RevisionMetadataRequestItem&& item);
    gpb_https_filesets::RevisionMetadata fetchMetadata(uint32_t revisionId, uint32_t version);

    // True unless the storage service says NotFound; throws what fetchMetadata throws.
    bool filesetFoundOnStorageService(uint32_t revisionId, uint32_t version);

    // 0 when every wanted file was unpacked; 1, 2 or 3 (the metadata status) when the storage
    // service cannot serve the revision; -1 when a download or unpacking failed or a data file
    // has no URL. Forks of files listed in `expected` may not unpack to more than those sizes.
    int processFilesetFiles(uint32_t revisionId, uint32_t version, const std::set<uint64_t>& fileIds,
                            const ExpectedSizes& expected = {});

    // One bus request for the items given; caches the Success items of the reply.
    virtual gpb_https_filesets::RevisionMetadataList
    fetchFilesetMetaInfoFromNats(const gpb_https_filesets::RevisionMetadataRequest& request);
    void cacheIfFilesetIsAvailable(const gpb_https_filesets::RevisionMetadataList& list);

    static gpb_https_filesets::Index loadIndexFromFile(const QString& path);
    // The download plan; creates the empty passive copies of empty files, wanted or not.
    static DownloadPlan identifyDownloadRangesPerDataSuffix(const gpb_https_filesets::Index& index,
                                                            const std::set<uint64_t>& fileIds);

    // Tests only: moves the clock the cache expiry is measured on forward.
    static void advanceClockForTests(std::chrono::seconds by);
    static void resetForTests();

private:
    using Key = std::pair<uint32_t, uint32_t>;
    static std::chrono::steady_clock::time_point now();
    // Downloads and unpacks the index into `indexPath` through a temporary file, so the path
    // only ever holds a whole index.
    static void downloadIndex(const QString& url, const QString& indexPath);

    std::map<Key, std::pair<gpb_https_filesets::RevisionMetadata, std::chrono::steady_clock::time_point>> m_cache;
    std::mutex m_cacheLock;
    msg::MessagingControllerBase* m_controller = nullptr;
};
