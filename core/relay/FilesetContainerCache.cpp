/*
 * Finds forks and fileset containers on disk and builds the larger answers on that lookup:
 * HXBFindLocalDravikFile serves the container check, the list check and the properties reply. A
 * null cacheCallbacks pointer in the work item selects server mode; otherwise container paths
 * carry the version, and absent items go through reportAsMissing and, if that declines,
 * requestFetch. ServerFileMap remembers fork sizes, so a repeated lookup can end without touching
 * the disk. Identical properties requests share one future through a reference-counted map.
 */
#include "core/relay/FilesetContainerCache.h"

#include "core/fileset/FilesetContainerReader.h"
#include "core/fileset/HXFileMetadata.h"
#include "core/foundation/CRC32.h"
#include "core/foundation/DataFilePaths.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ServingSettings.h"
#include "core/foundation/records/HXFilesetContainerHeader.h"
#include "core/platform/ProcessHelpers.h"
#include "core/relay/ServerFileMap.h"
#include "core/relay/ServerFileMapWorker.h"
#include "core/services/monitoring/Builder.h"
#include "core/transport/GPBUtilities.h"

#include <QFileInfo>
#include <QtEndian>

#include <cstring>
#include <stdexcept>

// Guards s_storage together with the counts in it.
std::mutex FilesetPropertiesSharedReply::s_mutex;
// The int counts the live objects that share the entry; the entry goes when the last of them does.
std::map<FilesetPropertiesSharedReply::Key, std::pair<int, std::shared_future<QByteArray>>>
    FilesetPropertiesSharedReply::s_storage;

namespace {

constexpr quint32 kHeaderMagic = 0x4858756D; // "HXum"
constexpr quint32 kRecordMagic = 0x48586673; // "HXfs"

void countCache(bool relayMode, bool hit)
{
    if (!relayMode)
        return;
    Monitoring::Builder<Monitoring::Counter> builder(hit ? "cache_hit_total" : "cache_miss_total");
    builder.Help(hit ? "total dravik cache hits" : "total dravik cache misses");
    Monitoring::Counter(builder.create().Add({})).increment();
}

// False needs a callback that is set and declines; the callers then go on to requestFetch and
// answer "ask again later".
bool reportAsMissing(const HX::ServerWorkItem& copy)
{
    const DravikCacheCallbacks* callbacks = copy.cacheCallbacks;
    // Without an answer the relay cannot fetch: the client is told at once.
    return !callbacks || !callbacks->reportAsMissing || callbacks->reportAsMissing(copy);
}

void requestFetch(const HX::ServerWorkItem& copy)
{
    const DravikCacheCallbacks* callbacks = copy.cacheCallbacks;
    if (callbacks && callbacks->requestFetch)
        callbacks->requestFetch(copy);
}

// Without a callback the answer is false, so the background check does get scheduled.
bool skipServerFileCheck(const HX::ServerWorkItem& item, quint32 fileNumber, char fork)
{
    const DravikCacheCallbacks* callbacks = item.cacheCallbacks;
    return callbacks && callbacks->skipServerFileCheck && callbacks->skipServerFileCheck(fileNumber, fork);
}

// Reads four bytes at any alignment, most significant first: 00 00 01 02 gives 258. The caller
// must have filled bytes offset to offset + 3.
quint32 word(const char* bytes, int offset)
{
    return qFromBigEndian<quint32>(bytes + offset);
}

quint32 HXBGetFileCRC(quint32 fileNumber, char fork)
{
    return getCRC32FromFileAtPath(HX::getDataFilePath(fileNumber, fork, gDataFolderPath));
}

// The CRC file describes the bytes of the fork, so the two are removed together.
void deleteDamagedFork(quint32 fileNumber, char fork)
{
    QFile::remove(HX::getDataFilePath(fileNumber, fork, gDataFolderPath));
    QFile::remove(HX::getCRCFilePath(fileNumber, fork, gDataFolderPath));
}

} // namespace

// Writes *size only when the result is kDravikFound; otherwise the caller's value stays, which
// workerThreadFindAllFilesInList relies on.
qint16 HXBFindLocalDravikFile(quint32 fileNumber, quint32 version, char fork, qint64* size,
                              bool allowBackgroundCheck, const HX::ServerWorkItem& item)
{
    const bool relayMode = item.cacheCallbacks != nullptr;
    if (fork == 'D' || fork == 'R') {
        qint64 known = 0;
        if (HX::ServerFileMap::getFileSize(fileNumber, fork, &known)) {
            *size = known;
            countCache(relayMode, true);
            return kDravikFound;
        }
        // The disk is read right here for numbers below 200, for callers that forbid a background
        // check, and always in server mode. In relay mode with the check allowed, file 150 is read
        // now, while file 5000 takes the branch below.
        if (fileNumber < 200 || !allowBackgroundCheck || !relayMode) {
            HXFileMetadata metadata(HX::getDataFilePath(fileNumber, fork, gDataFolderPath));
            metadata.readBasicData();
            if (metadata.exists && !metadata.isDirectory) {
                const qint64 total = static_cast<qint64>(metadata.dataSize + metadata.resourceForkSize);
                *size = total;
                // Remembering the size lets the next lookup of this fork end at the map.
                HX::ServerFileMap::add(fileNumber, fork, total);
                countCache(relayMode, true);
                return kDravikFound;
            }
        } else if (!HX::ServerFileMap::isNonExistentFile(fileNumber, fork)
                   && !skipServerFileCheck(item, fileNumber, fork)) {
            // The caller's thread does not wait for the disk: the check is queued and the client
            // comes back for the result. A fork already known to be absent, or one the callback
            // says to skip, falls through to kDravikMissing instead.
            ServerFileMapWorker::scheduleServerFileCheck(fileNumber, fork, gDataFolderPath);
            countCache(relayMode, false);
            return kDravikAskAgainLater;
        }
        countCache(relayMode, false);
        return kDravikMissing;
    }
    if (fork == 'F') {
        // The relay path includes the version, so several versions of a fileset can lie side by
        // side. The server path does not, and there the version in the header alone tells whether
        // the container fits.
        const QString path = relayMode
                                 ? HX::getFilesetRevisionContainerDravikFilePath(fileNumber, version, gDataFolderPath)
                                 : HX::getFilesetRevisionContainerFilePath(fileNumber, gDataFolderPath);
        const QFileInfo info(path);
        // In server mode a path that does not exist passes this test too; the open in
        // HXBFilesetContainerIsVersion then fails, is logged, and the result is kDravikMissing.
        const bool usable = relayMode ? info.isFile() : !info.isDir();
        if (usable) {
            QFile file(path);
            if (HXBFilesetContainerIsVersion(file, version)) {
                *size = file.size();
                countCache(relayMode, true);
                return kDravikFound;
            }
        }
        countCache(relayMode, false);
        return kDravikMissing;
    }
    // An unknown fork letter counts as missing, not as an error.
    countCache(relayMode, false);
    return kDravikMissing;
}

// Reads from the current position without seeking, so a file passed in open must stand at its
// start. Afterwards the position is just behind the header.
bool HXBFilesetContainerIsVersion(QFile& file, quint32 version)
{
    if (!file.isOpen() && !file.open(QIODevice::ReadOnly)) {
        LOG_FATAL("HXBFilesetContainerIsVersion - Cannot open fileset container: %1", file.fileName());
        return false;
    }
    char raw[HXFilesetContainerHeader::kSize];
    const qint64 read = file.read(raw, sizeof raw);
    if (read != qint64(sizeof raw)) {
        LOG_FATAL("HXBFilesetContainerIsVersion - Wrong Fileset Container header size read!");
        LOG_FATAL("HXBFilesetContainerIsVersion - expected: %1 read: %2", int(sizeof raw), qMax<qint64>(read, 0));
        return false;
    }
    HXFilesetContainerHeader header;
    // Copying out of the raw bytes avoids reading the struct through a misaligned pointer; the
    // fields are usable only after the byte order conversion that follows.
    std::memcpy(&header, raw, sizeof raw);
    ntoh_HXFilesetContainerHeader(header);
    return header.revisionVersion == version;
}

// The header is checked before the id and the id before the version, so the code returned names
// the first thing that does not fit. Blocks already appended to out stay there when a later step
// fails, so out is a complete answer only together with kDravikFound.
int HXBProcessFilesetContainer(quint32 filesetId, quint32 version, std::vector<InfoBlock>& out, bool onlyNeeded,
                               const HX::ServerWorkItem& item)
{
    const bool relayMode = item.cacheCallbacks != nullptr;
    const QString path = relayMode ? HX::getFilesetRevisionContainerDravikFilePath(filesetId, version, gDataFolderPath)
                                   : HX::getFilesetRevisionContainerFilePath(filesetId, gDataFolderPath);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LOG_INFO("can't open local Fileset Container %1", path);
        return kDravikMissing;
    }
    char header[HXFilesetContainerHeader::kSize];
    // The length test must come first: it keeps word from reading bytes that a short read never
    // filled. The same magic has to stand at both offset 0 and offset 56.
    if (file.read(header, sizeof header) != qint64(sizeof header) || word(header, 0) != kHeaderMagic
        || word(header, 56) != kHeaderMagic) {
        LOG_INFO("local Fileset Container %1 has damaged header", path);
        return kDravikDamagedHeader;
    }
    if (word(header, 12) != filesetId) {
        LOG_INFO("local Fileset Container %1 has wrong filesetID", path);
        return kDravikWrongFilesetId;
    }
    if (word(header, 16) != version) {
        LOG_INFO("local Fileset Container %1 has wrong version", path);
        return kDravikWrongVersion;
    }
    const quint32 recordCount = word(header, 24);
    qint64 position = word(header, 32);
    // Sums the recorded sizes of the forks still to be fetched: a missing data fork of 3000 bytes
    // beside an intact resource fork of 500 adds 3000.
    quint64 needed = 0;
    for (quint32 i = 0; i < recordCount; ++i) {
        char raw[HXFilesetContainerFileRecord::kFixedSize];
        if (!file.seek(position) || file.read(raw, sizeof raw) != qint64(sizeof raw) || word(raw, 0) != kRecordMagic) {
            LOG_INFO("error reading from local Fileset Container %1", path);
            return kDravikAskAgainLater;
        }
        InfoBlock block;
        std::memcpy(&block.record, raw, sizeof raw);
        ntoh_HXFilesetContainerFileRecord(block.record);
        const HXFilesetContainerFileRecord& record = block.record;
        // A record length shorter than the fixed part would revisit the same bytes for ever.
        const quint32 length = std::max<quint32>(record.recordSize, HXFilesetContainerFileRecord::kFixedSize);

        // A fork recorded with size 0 is never needed. Passing false for the background check
        // makes the lookup settle the matter now, so it cannot answer "ask again later" here.
        if (record.dataForkSize != 0) {
            qint64 found = 0;
            if (HXBFindLocalDravikFile(record.fileId, 0, 'D', &found, false, item) != kDravikFound
                || quint64(found) != record.dataForkSize) {
                // Reached for an absent fork and also for one of another size, for example 4096
                // bytes found where 5000 are recorded.
                block.needDataFork = true;
            } else if (record.dataForkCrc != 0 && HXBGetFileCRC(record.fileId, 'D') != record.dataForkCrc) {
                // The checksum is computed only once the size matches, since it has to read the
                // file. A recorded CRC of 0 turns the comparison off.
                deleteDamagedFork(record.fileId, 'D');
                LOG_INFO("deleted data fork fileID: %1 because of invalid crc", record.fileId);
                block.needDataFork = true;
            }
        }
        if (record.resourceForkSize != 0) {
            qint64 found = 0;
            if (HXBFindLocalDravikFile(record.fileId, 0, 'R', &found, false, item) != kDravikFound
                || quint64(found) != record.resourceForkSize) {
                // The resource checksum below is compared only while the data fork is not needed;
                // otherwise a resource fork of the right size is accepted by size alone.
                block.needResourceFork = true;
            } else if (!block.needDataFork && record.resourceForkCrc != 0
                       && HXBGetFileCRC(record.fileId, 'R') != record.resourceForkCrc) {
                deleteDamagedFork(record.fileId, 'R');
                LOG_INFO("deleted resource fork fileID: %1 because of invalid crc", record.fileId);
                block.needResourceFork = true;
            }
        }
        if (block.needDataFork)
            needed += record.dataForkSize;
        if (block.needResourceFork)
            needed += record.resourceForkSize;
        // The filter affects only what is returned; the space sum above includes each needed fork
        // either way.
        if (!onlyNeeded || block.needDataFork || block.needResourceFork)
            out.push_back(block);
        // Moving on by the record's own length skips whatever follows its fixed part.
        position += length;
    }
    const quint64 freeSpace = getFreeSpaceAtPath(gDataFolderPath);
    if (needed >= freeSpace) {
        LOG_FATAL("aborting download of fileset container %1, version %2 because its too big (space required = %3 kb, "
                  "space left = %4 kb",
                  filesetId, version, needed / 1024, freeSpace / 1024);
        // Ask again later: the client's retries are bounded, and space may be freed meanwhile.
        return kDravikAskAgainLater;
    }
    return kDravikFound;
}

// Entries already in missing on entry are kept and count towards the result, so callers should
// pass an empty vector.
qint16 workerThreadFindAllFilesInList(const std::vector<HX::ServerWorkItemNetwork>& records, quint32* fileNumber,
                                      quint32* version, char* fork, std::vector<MissingFileInfo>& missing,
                                      bool listForm, const HX::ServerWorkItem& item)
{
    const bool relayMode = item.cacheCallbacks != nullptr;
    qint16 result = kDravikFound;
    for (const HX::ServerWorkItemNetwork& wire : records) {
        // The wire record is const and in network byte order, so a copy is converted.
        HX::ServerWorkItemNetwork record = wire;
        record.ntoh();
        // An entry with size 0 is taken as present without a lookup.
        if (record.fileSize == 0)
            continue;
        // Starts as the expected size because the lookup leaves it alone unless the file is found.
        // With 700 expected, an absent file reports 700 to the callbacks, and a file of 650 bytes
        // on disk reports 650.
        qint64 size = record.fileSize;
        const qint16 found = HXBFindLocalDravikFile(record.fileNum, record.fileVersion, record.fork, &size, true, item);
        const qint64 wanted = record.fileSize;
        record.fileSize = size;
        // The loop goes on, so the remaining files are looked up, and their checks scheduled, in
        // this same pass.
        if (found == kDravikAskAgainLater) {
            result = kDravikAskAgainLater;
            continue;
        }
        // A file that is found with the wrong size is handled below like a missing one.
        if (found == kDravikFound && size == wanted)
            continue;
        if (relayMode) {
            HX::ServerWorkItem copy = item;
            copy.fileNumber = record.fileNum;
            copy.fork = record.fork;
            copy.replyMarker = 20;
            copy.size = record.fileSize;
            copy.clientCRC = record.fileCRC;
            if (reportAsMissing(copy)) {
                // In relay mode the loop continues after a missing file, so in the single form the
                // three out parameters end up naming the last one reported missing.
                if (listForm) {
                    missing.push_back({record.fileNum, record.fileVersion, record.fork});
                } else {
                    *fileNumber = record.fileNum;
                    *version = record.fileVersion;
                    *fork = record.fork;
                }
                result = kDravikMissing;
            } else {
                requestFetch(copy);
                // A fetch under way does not soften a kDravikMissing set by an earlier record.
                if (result != kDravikMissing)
                    result = kDravikAskAgainLater;
            }
            continue;
        }
        if (found == kDravikFound)
            LOG_FATAL("File HX%1%2 incorrect size on disk, fileset could be damaged", record.fileNum, record.fork);
        // In server mode nothing can be fetched, so the single form stops at the first file that
        // does not fit.
        if (!listForm) {
            if (found != kDravikFound)
                LOG_FATAL("File HX%1%2 not found on disk, fileset could be damaged", record.fileNum, record.fork);
            *fileNumber = record.fileNum;
            *version = record.fileVersion;
            *fork = record.fork;
            return kDravikMissing;
        }
        missing.push_back({record.fileNum, record.fileVersion, record.fork});
    }
    // One file in the list outweighs others that are merely pending: one missing and two pending
    // gives kDravikMissing.
    return missing.empty() ? result : qint16(kDravikMissing);
}

// The key is a set, so order and repeats in the request do not matter: (7,1), (3,2), (7,1) shares
// an entry with (3,2), (7,1). Lookup and insertion happen under one lock, so two equal requests
// cannot both start the work.
FilesetPropertiesSharedReply::FilesetPropertiesSharedReply(const gpb_server::FilesetPropertiesList& request,
                                                           const HX::ServerWorkItem& item)
{
    for (const gpb_server::FilesetProperty& property : request.fs_property())
        key_.emplace(property.id(), property.version());
    std::lock_guard<std::mutex> lock(s_mutex);
    auto found = s_storage.find(key_);
    if (found != s_storage.end()) {
        // A joining request gets the answer built with the first request's work item; its own item
        // is not used.
        ++found->second.first;
        future_ = found->second.second;
        return;
    }
    std::future<QByteArray> task;
    try {
        // std::async copies the key and the item, so the task does not depend on this object. The
        // callbacks are copied only as a pointer and must outlive the task.
        task = std::async(std::launch::async, &FilesetPropertiesSharedReply::serializePropertiesList, key_, item);
    } catch (const std::system_error&) {
        // When no thread can be started, the work runs instead in whichever thread first calls
        // reply.
        task = std::async(std::launch::deferred, &FilesetPropertiesSharedReply::serializePropertiesList, key_, item);
    }
    future_ = task.share();
    s_storage.emplace(key_, std::make_pair(1, future_));
}

// The last future of a std::async task waits for that task when destroyed. future_ still holds a
// reference while the map entry is erased, and it is destroyed after the body, so such a wait
// happens with s_mutex already released.
FilesetPropertiesSharedReply::~FilesetPropertiesSharedReply()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    auto found = s_storage.find(key_);
    // The old count is compared and the lowered one stored: 2 becomes 1 and the entry stays, while
    // 1 erases it.
    if (found != s_storage.end() && found->second.first-- <= 1)
        s_storage.erase(found);
}

size_t FilesetPropertiesSharedReply::pendingCount()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_storage.size();
}

QByteArray FilesetPropertiesSharedReply::serializePropertiesList(const Key& key, const HX::ServerWorkItem& item)
{
    const bool relayMode = item.cacheCallbacks != nullptr;
    gpb_server::FilesetPropertiesList list;
    // The set is walked by ascending id, then version, so the reply need not follow the order of
    // the request.
    for (const auto& [id, version] : key) {
        gpb_server::FilesetProperty* property = list.add_fs_property();
        property->set_id(id);
        property->set_version(version);
        property->set_found(false);
        property->set_askagainlater(false);
        qint64 size = 0;
        const qint16 result = HXBFindLocalDravikFile(id, version, 'F', &size, false, item);
        if (result == kDravikFound) {
            // Id 42 with version 3 gives FILESETS/HX42v3F under the data folder in relay mode and
            // FILESETS/HX42F in server mode.
            QString path = QStringLiteral("%1/FILESETS/HX%2").arg(gDataFolderPath).arg(id);
            if (relayMode)
                path += QStringLiteral("v%1").arg(version);
            path += QLatin1Char('F');
            try {
                const QByteArray plist = FilesetContainerReader(id, path).extractProperties();
                property->set_plist_data(plist.constData(), static_cast<size_t>(plist.size()));
                // Set only after the extraction succeeded, so an exception leaves the property
                // marked as not found.
                property->set_found(true);
            } catch (const std::runtime_error& e) {
                // A container that changed under us is reported as not found.
                LOG_INFO("%1", e.what());
            }
        } else if (result == kDravikMissing && relayMode) {
            HX::ServerWorkItem copy = item;
            copy.fileNumber = id;
            copy.version = version;
            copy.fork = 'F';
            const bool missingNow = reportAsMissing(copy);
            property->set_askagainlater(!missingNow);
            if (!missingNow) {
                // A fresh item carries just the id, version, fork and callbacks, so nothing else
                // from the client's request reaches the fetch.
                HX::ServerWorkItem fetch;
                fetch.fileNumber = id;
                fetch.version = version;
                fetch.fork = 'F';
                fetch.cacheCallbacks = item.cacheCallbacks;
                requestFetch(fetch);
            }
        }
    }
    return HX::GPBUtilities::convertToByteArray(list);
}
