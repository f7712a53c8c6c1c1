/*
 * Turns a set of wanted file ids into as few byte-range downloads as their layout in the data
 * files allows, and unpacks each range into the passive copies. processFilesetFiles drives the
 * path: metadata from the cache or the bus, the index from disk or the network, a plan of
 * contiguous runs, then one download and extraction per run. The metadata cache is shared state
 * under m_cacheLock, while the index is kept as a file between calls. init() must supply the
 * controller before metadata that is not cached can be fetched. Helpers report failures by
 * throwing, and processFilesetFiles turns those after the metadata step into -1.
 */
#include "QtClient/server/FilesetSyncProcessor.h"

#include "QtClient/settings/PathTool.h"

#include "core/fileset/ZstdExtractor.h"
#include "core/fileset/ZstdFilesetExtractor.h"
#include "core/foundation/Logger.h"
#include "core/foundation/SafeFile.h"
#include "core/foundation/TreeRemoval.h"
#include "core/messaging/Message.h"
#include "core/messaging/MessagingControllerBase.h"
#include "core/messaging/MessagingNames.h"
#include "core/transport/GPBUtilities.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <atomic>
#include <fstream>
#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

constexpr std::chrono::seconds kCacheLifetime = 86400s;
constexpr std::chrono::milliseconds kBusTimeout = 3000ms;
constexpr std::chrono::seconds kTransferTimeout = 10s;
constexpr qint32 kRetries = 10;

// Used both when no controller was set and when the reply does not parse, so the text alone does
// not tell the two apart.
const char* const kNoMetadata =
    "FilesetSyncProcessor::fetchFilesetMetaInfoFromNats failing to request http fileset metadata via nats";

// Added to the steady clock by now(). It stays 0 unless the test functions change it, and it is
// atomic because they do so without taking the cache lock.
std::atomic<int64_t> s_clockOffsetSeconds{0};

QString text(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// Returns the file open and under a unique name; destroying the object deletes the file. A folder
// that could not be made shows up as the open failure below.
std::unique_ptr<QTemporaryFile> openTemporary(const QString& prefix)
{
    const QDir folder = FilesetSyncProcessor::tempDataFolder();
    folder.mkpath(QStringLiteral("."));
    auto file = std::make_unique<QTemporaryFile>(folder.filePath(prefix + QStringLiteral("-XXXXXX")));
    if (!file->open())
        throw std::runtime_error("Unable to create a temporary file in " + folder.path().toStdString() + ": "
                                 + file->errorString().toStdString());
    return file;
}

// Downloads url (the range of it when given) into a new temporary file of the synchronisation's
// folder; the file is closed and removed when the result is released.
std::unique_ptr<QTemporaryFile> download(const QString& prefix, const QString& url, const DownloadRange& range)
{
    std::unique_ptr<QTemporaryFile> temporary = openTemporary(prefix);
    // The download manager appends to an open file; it shares the file, never owns it.
    std::shared_ptr<QFile> file(temporary.get(), [](QFile*) {});
    const QUrl address(url);
    // If an exception leaves this call, `temporary` is destroyed on the way out and the partial
    // file goes with it.
    DownloadManager().downloadUrl({address, file, kTransferTimeout, kRetries, range}, true);
    return temporary;
}

// Converts a path to the file system's own encoding, which the standard streams and the extractors
// take instead of a QString.
std::string str(const QString& s)
{
    return QFile::encodeName(s).toStdString();
}

} // namespace

FilesetSyncProcessor::FilesetSyncProcessor() = default;
FilesetSyncProcessor::~FilesetSyncProcessor() = default;

QDir FilesetSyncProcessor::tempDataFolder()
{
    return QDir(HX::PathTool::getBasePath().filePath(QStringLiteral("tmp_data")));
}

// Deletes whatever is in the folder, including temporary files still in use, so it has to run
// before any download starts. Failures are logged and not thrown.
void FilesetSyncProcessor::initTempStorage()
{
    QDir folder = tempDataFolder();
    if (folder.exists() && !HX::removeTreeNoFollow(folder.path()))
        LOG_WARN("[FilesetSyncProcessor::%1] Unable to empty %2", "initTempStorage", folder.path());
    // The daemon runs with a creation mask of 0: the folder is the daemon's alone.
    if (!QDir().mkpath(folder.path())
        || !QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        LOG_FATAL("[FilesetSyncProcessor::%1] Unable to create %2", "initTempStorage", folder.path());
}

// Keeps a plain pointer without owning it: the controller must stay alive for as long as this
// object may send requests.
void FilesetSyncProcessor::init(msg::MessagingControllerBase* controller)
{
    m_controller = controller;
}

// Based on the steady clock, so setting the system time neither expires cached metadata early nor
// keeps it longer.
std::chrono::steady_clock::time_point FilesetSyncProcessor::now()
{
    return std::chrono::steady_clock::now() + std::chrono::seconds(s_clockOffsetSeconds.load());
}

void FilesetSyncProcessor::advanceClockForTests(std::chrono::seconds by)
{
    s_clockOffsetSeconds += by.count();
}

void FilesetSyncProcessor::resetForTests()
{
    s_clockOffsetSeconds = 0;
}

// Items come back with the cached ones first, not in request order: asking for A, B and C with
// only B cached gives B, followed by the reply's items for A and C. Callers should match items by
// id and not by position.
gpb_https_filesets::RevisionMetadataList
FilesetSyncProcessor::fetchMetadata(gpb_https_filesets::RevisionMetadataRequest request)
{
    gpb_https_filesets::RevisionMetadataList result;
    gpb_https_filesets::RevisionMetadataRequest missing;
    {
        // The lock covers the lookup only. Holding it across the bus request would block other
        // callers for the whole wait, and would deadlock in cacheIfFilesetIsAvailable, which takes
        // the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(m_cacheLock);
        const auto at = now();
        for (const auto& item : request.items()) {
            const auto found = m_cache.find({item.revision_id(), item.version()});
            // An expired entry counts as missing. It stays in the map until a new Success answer
            // for the same key overwrites it.
            if (found != m_cache.end() && at < found->second.second)
                *result.add_items() = found->second.first;
            else
                *missing.add_items() = item;
        }
    }
    // With everything answered from the cache, or an empty request, no controller is needed and
    // nothing is sent.
    if (missing.items_size() > 0) {
        const gpb_https_filesets::RevisionMetadataList fetched = fetchFilesetMetaInfoFromNats(missing);
        for (const auto& item : fetched.items())
            *result.add_items() = item;
    }
    return result;
}

gpb_https_filesets::RevisionMetadata
FilesetSyncProcessor::fetchMetadata(gpb_https_filesets::RevisionMetadataRequestItem&& item)
{
    gpb_https_filesets::RevisionMetadataRequest request;
    *request.add_items() = std::move(item);
    const gpb_https_filesets::RevisionMetadataList list = fetchMetadata(std::move(request));
    if (list.items_size() > 0)
        return list.items(0);
    // An empty answer tells nothing about the revision: never take it for Success.
    gpb_https_filesets::RevisionMetadata none;
    none.set_status(gpb_https_filesets::Error);
    return none;
}

gpb_https_filesets::RevisionMetadata FilesetSyncProcessor::fetchMetadata(uint32_t revisionId, uint32_t version)
{
    gpb_https_filesets::RevisionMetadataRequestItem item;
    item.set_revision_id(revisionId);
    item.set_version(version);
    return fetchMetadata(std::move(item));
}

// Only a definite NotFound gives false. An Error status or an empty answer gives true, so a
// passing fault is not mistaken for a revision that does not exist.
bool FilesetSyncProcessor::filesetFoundOnStorageService(uint32_t revisionId, uint32_t version)
{
    return fetchMetadata(revisionId, version).status() != gpb_https_filesets::NotFound;
}

gpb_https_filesets::RevisionMetadataList
FilesetSyncProcessor::fetchFilesetMetaInfoFromNats(const gpb_https_filesets::RevisionMetadataRequest& request)
{
    if (m_controller == nullptr)
        throw std::runtime_error(kNoMetadata);
    const msg::Message message(msg::kTopicHttpsFilesetMetadataRequest, HX::GPBUtilities::convertToByteArray(request));
    const msg::Message reply = m_controller->request(message, kBusTimeout, {});
    gpb_https_filesets::RevisionMetadataList list;
    if (!list.ParseFromArray(reply.payload().constData(), int(reply.payload().size())))
        throw std::runtime_error(kNoMetadata);
    // Caching happens here and not in fetchMetadata, so an override of this virtual method has to
    // call it itself if its answers are to be kept.
    cacheIfFilesetIsAvailable(list);
    return list;
}

// Other statuses are left out, so a revision that is not ready is asked for again on the next call
// instead of being refused for a day. The key is built from the ids in the reply, and a later
// lookup hits only if it asks for the same pair.
void FilesetSyncProcessor::cacheIfFilesetIsAvailable(const gpb_https_filesets::RevisionMetadataList& list)
{
    std::lock_guard<std::mutex> lock(m_cacheLock);
    const auto expiry = now() + kCacheLifetime;
    for (const auto& item : list.items()) {
        if (item.status() == gpb_https_filesets::Success)
            m_cache[{item.revision_id(), item.fileset_version()}] = {item, expiry};
    }
}

gpb_https_filesets::Index FilesetSyncProcessor::loadIndexFromFile(const QString& path)
{
    std::ifstream in(str(path), std::ios::binary);
    if (!in.is_open())
        throw std::runtime_error("Failed to open index file: " + path.toStdString());
    gpb_https_filesets::Index index;
    if (!index.ParseFromIstream(&in))
        throw std::runtime_error("Failed to parse index file: " + path.toStdString());
    return index;
}

// Files lie back to back in a data file in index order, so a running sum of compressed sizes gives
// each file's offset. Neighbouring wanted files are merged into one run. With sizes 100, 50, 70
// and 30 and the second and third wanted, the run opens at 100 and closes when the fourth is
// reached at offset 220, giving the range 100 to 219.
FilesetSyncProcessor::DownloadPlan
FilesetSyncProcessor::identifyDownloadRangesPerDataSuffix(const gpb_https_filesets::Index& index,
                                                          const std::set<uint64_t>& fileIds)
{
    DownloadPlan plan;
    for (const gpb_https_filesets::DataIndexEntry& data : index.entries()) {
        uint64_t offset = 0;
        uint64_t first = 0;
        bool open = false;
        gpb_https_filesets::DataIndexEntry current;
        const auto closeRun = [&] {
            DownloadRange range;
            range.start = first;
            // The end is inclusive. The subtraction cannot wrap, because a run opens only for a
            // file of non-zero size and offset has passed that file by the time the run closes.
            range.end = offset - 1;
            plan.emplace_back(std::move(current), range);
            // The entry was moved from just above, so it is replaced with a fresh one before the
            // next run adds files to it.
            current = gpb_https_filesets::DataIndexEntry();
            open = false;
        };
        for (const gpb_https_filesets::FileIndexEntry& file : data.entries()) {
            const uint64_t size = file.compressed_data_size() + file.compressed_resource_size();
            // Such a file takes no bytes in the data file, so it neither moves the offset nor
            // splits a run, and it does not appear in the plan. Truncating also clears an older
            // copy that had content.
            if (size == 0) {
                QFile empty(HX::PathTool::getPassivePathForFile(file.file_id()));
                if (!empty.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    throw std::runtime_error(
                        QStringLiteral("[identifyDownloadRangesPerDataSuffix]: Unable to create file empty file for fileId %1")
                            .arg(file.file_id())
                            .toStdString());
                continue;
            }
            if (fileIds.count(file.file_id()) != 0) {
                if (!open) {
                    current.set_data_suffix(data.data_suffix());
                    first = offset;
                    open = true;
                }
                *current.add_entries() = file;
            } else if (open) {
                // Must run before the offset moves on, otherwise the range would take in the
                // unwanted file that ended the run.
                closeRun();
            }
            offset += size;
        }
        // Closes a run that reaches the last file, as no unwanted file follows to end it.
        if (open)
            closeRun();
    }
    return plan;
}

void FilesetSyncProcessor::downloadIndex(const QString& url, const QString& indexPath)
{
    std::unique_ptr<QTemporaryFile> compressed = download(QStringLiteral("index"), url, DownloadRange());
    // Closing flushes buffered bytes before the extractor opens the file by name; the object still
    // removes the file when it goes out of scope.
    compressed->close();
    std::unique_ptr<QTemporaryFile> unpacked = openTemporary(QStringLiteral("index-unpacked"));
    unpacked->close();
    ZstdExtractor extractor(str(compressed->fileName()));
    extractor.extractEverything(str(unpacked->fileName()));
    // Only an index that parses takes the index path, and it takes it whole: a cut-off index
    // there would be read for ever after.
    loadIndexFromFile(unpacked->fileName());
    QByteArray bytes;
    QString error;
    if (HX::SafeFile::read(unpacked->fileName(), bytes, &error) != HX::SafeFile::ReadStatus::Ok
        || !HX::SafeFile::write(indexPath, bytes, 0644, &error))
        throw std::runtime_error("Unable to store the index " + indexPath.toStdString() + ": " + error.toStdString());
}

// Stops at the first failure; files unpacked from earlier runs stay where they are. A later call
// plans all wanted files again, because nothing here checks which passive copies already exist.
int FilesetSyncProcessor::processFilesetFiles(uint32_t revisionId, uint32_t version,
                                              const std::set<uint64_t>& fileIds, const ExpectedSizes& expected)
{
    static const char* const kOperation = "processFilesetFiles";
    // Outside the try block, so an exception from the bus request reaches the caller instead of
    // becoming -1.
    const gpb_https_filesets::RevisionMetadata metadata = fetchMetadata(revisionId, version);
    if (metadata.status() != gpb_https_filesets::Success) {
        LOG_FATAL("[FilesetSyncProcessor::%1] HTTP Fileset Metadata not available yet or failed to fetch %2", kOperation,
                  revisionId);
        return int(metadata.status());
    }
    try {
        const QString indexPath = HX::PathTool::getFilesetIndexPathFor(revisionId, version);
        // An index already on disk is used without asking the network, even in a later run of the
        // daemon.
        if (!QFileInfo::exists(indexPath)) {
            try {
                downloadIndex(QString::fromStdString(metadata.index_url()), indexPath);
            } catch (const std::exception& e) {
                LOG_FATAL("[FilesetSyncProcessor::%1] Failed to download index for fileset %2: %3", kOperation,
                          revisionId, text(e));
                return -1;
            }
        }
        gpb_https_filesets::Index index;
        try {
            index = loadIndexFromFile(indexPath);
        } catch (const std::exception& e) {
            LOG_FATAL("[FilesetSyncProcessor::%1] Failed to parse index for fileset %2: %3", kOperation, revisionId,
                      text(e));
            // Kept aside, not in place, so the next call fetches the index again.
            if (QFileInfo::exists(indexPath))
                HX::SafeFile::keepAside(indexPath);
            return -1;
        }

        const DownloadPlan plan = identifyDownloadRangesPerDataSuffix(index, fileIds);
        const auto pathFor = [](const gpb_https_filesets::FileIndexEntry& entry) {
            return str(HX::PathTool::getPassivePathForFile(entry.file_id()));
        };
        // The limit is per fork. If file 7 is expected as (1000, 20), its 'R' fork may unpack to
        // 20 bytes and its other fork to 1000; a file not in the map has no limit.
        const auto limitFor = [&expected](const gpb_https_filesets::FileIndexEntry& entry, char fork) {
            const auto found = expected.find(entry.file_id());
            if (found == expected.end())
                return ZstdExtractor::kNoLimit;
            return fork == 'R' ? found->second.second : found->second.first;
        };
        // One download per run. The chunk is released at the end of each pass, so only one
        // compressed range is on disk at a time.
        for (const auto& [entry, range] : plan) {
            const auto url = metadata.data_url().find(entry.data_suffix());
            if (url == metadata.data_url().end()) {
                // Going on would leave these files missing in a revision reported complete.
                LOG_FATAL("[FilesetSyncProcessor::%1] Missing download link for data_suffix %2 per fileset %3",
                          kOperation, entry.data_suffix(), revisionId);
                return -1;
            }
            LOG_INFO("[FilesetSyncProcessor::%1] Processing range %2 for data_suffix %3", kOperation,
                     QString::fromLatin1(range.toHttpHeader()), entry.data_suffix());
            try {
                std::unique_ptr<QTemporaryFile> chunk =
                    download(QStringLiteral("data"), QString::fromStdString(url->second), range);
                LOG_INFO("[FilesetSyncProcessor::%1] decompressing files from %2", kOperation, chunk->fileName());
                chunk->close();
                // The entry lists just this run's files, in order, which matches a chunk that
                // begins at the run's first byte and not at the start of the data file.
                ZstdFilesetExtractor extractor(str(chunk->fileName()), entry);
                extractor.extractAll(pathFor, limitFor);
            } catch (const std::exception& e) {
                LOG_FATAL("[FilesetSyncProcessor::%1] Failed to download chunk and append to the final file %2: %3",
                          kOperation, revisionId, text(e));
                return -1;
            }
        }
    } catch (const std::exception& e) {
        // Catches what the inner handlers do not cover, such as an empty passive copy that could
        // not be created while planning.
        LOG_FATAL("[FilesetSyncProcessor::%1] Failed to process files for filesets %2: %3", kOperation, revisionId,
                  text(e));
        return -1;
    }
    return 0;
}
