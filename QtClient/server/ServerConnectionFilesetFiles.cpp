// The fileset file downloads of the server connection: the presence check ("gFIN"), the list
// of forks still missing on disk, and the one request ("dLAF") whose reply streams them all.
#include "QtClient/server/ServerConnection.h"

#include "QtClient/server/ClientFingerprint.h"
#include "QtClient/server/DownloadStop.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/status/StatusServer.h"

#include "core/fileset/HXFileMetadata.h"
#include "core/foundation/BatchedFlush.h"
#include "core/foundation/SafeFile.h"
#include "core/foundation/CRC32.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/foundation/MachineIdentity.h"
#include "core/foundation/ProcessFlags.h"
#include "core/http/InventoryClient.h"
#include "core/platform/ProcessHelpers.h"
#include "core/platform/ResourceFork.h"
#include "core/transport/DravikReply.h"
#include "core/transport/DravikRequestCodes.h"
#include "core/transport/SslSocket.h"

#include "QtClient/server/FilesetSyncProcessor.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>
#include <unordered_map>
#include <unistd.h>

namespace HX {

namespace {

constexpr qint64 kChunk = 524288;
// Bytes copied from a socket between two progress updates.
constexpr qint64 kSocketSlice = 16 * kChunk;
constexpr int kCrcCheckFailed = -149;

// The system's error number that stopped a write to a passive copy: Qt keeps none, so the one
// the failed call left, else a full volume's (a short write leaves none behind).
int writeErrorNumber(const QFile& file, bool full, int error)
{
    if (full || file.error() == QFileDevice::ResourceError)
        return error == EDQUOT ? EDQUOT : ENOSPC;
    return error != 0 ? error : EIO;
}

void logWriteFailure(const QFile& file, const QString& path, bool full, int error)
{
    const int number = writeErrorNumber(file, full, error);
    LOG_WARN("Error %1 writing local datafile %2: %3", number, path, qt_error_string(number));
}
const ServerConnection::RetryMechanism kNormalRetry{20, 1000, 10000};
const ServerConnection::RetryMechanism kSlowRetry{60, 500, 20000};

StatusServer* statusServer()
{
    return StatusServer::instance();
}

// Active as the revision is now, as it was when asked once it is no longer held.
bool activeNow(const DownloadedRevision& held, const RevisionDownload& revision)
{
    const std::optional<RevisionDownload> now = held.view();
    return now ? now->active : revision.active;
}

void skipLinkedFiles(DownloadedRevision& held, const RevisionDownload& revision, FilesToFetch& files)
{
    // Files whose active copy already matches become passive copies by a link, not a download.
    std::vector<quint32> linked = held.linkMatchingActiveCopies();
    if (linked.empty())
        return;
    std::sort(linked.begin(), linked.end());
    const auto isLinked = [&](const FileToFetch& file) {
        return std::binary_search(linked.begin(), linked.end(), file.fileID);
    };
    quint64 sum = 0;
    quint64 skipped = 0;
    for (const FileToFetch& file : files) {
        const quint64 sizes = quint64(file.dataForkSize) + quint64(file.resourceForkSize);
        sum += sizes;
        if (isLinked(file))
            skipped += sizes;
    }
    LOG_INFO("Skipped download of %1 files (%2 percent of data) for %3 because they match existing copies on "
             "this machine.",
             quint64(linked.size()), sum == 0 ? quint64(100) : skipped * 100 / sum, revision.description);
    std::erase_if(files, isLinked);
}

struct LoopBracket {
    client::Connector& connector;
    explicit LoopBracket(client::Connector& c) : connector(c) { connector.initLoop(); }
    ~LoopBracket() { connector.exitLoop(); }
};

bool sameFork(const ServerWorkItemNetwork& a, const ServerWorkItemNetwork& b)
{
    return a.fileNum == b.fileNum && a.fork == b.fork;
}

} // namespace

QString passivePathForFile(const ServerWorkItemNetwork& item)
{
    QString path = PathTool::getPassivePathForFile(item.fileNum);
    if (item.fork == 'R')
        path += QLatin1Char('R');
    return path;
}

// ---- presence ----

short ServerConnection::fileOnDravik(HX::SslSocket& socket, quint32 id, char extension, quint32 version)
{
    LOG_DEBUG("ServerConnection::fileOnDravik(). Checking for file: %1%2 version %3 on Dravik/Server %4", id,
              extension, version, socket.getTransportAddrString());
    DravikRequest header;
    header.requestCode = HX::dravik::DR_REQUEST_FILE_INFO_2;
    header.clientPlatform = clientPlatformTypeFromSystemVersion();
    header.subType = static_cast<quint8>(extension);
    header.param1 = id;
    header.param2 = version;
    short result = -7;
    qint16 replyResult = 0;
    if (socket.write(header) == DravikRequest::kSize) {
        DravikReply reply(header);
        if (socket.read(reply) == DravikReply::v2Size_) {
            contacted();
            replyResult = reply.result;
            result = reply.result;
        } else {
            LOG_DEBUG("DR_REQUEST_FILE_INFO_2 timed out or did not return expected data");
        }
    } else {
        LOG_DEBUG("DR_REQUEST_FILE_INFO_2 timed out or did not return expected data");
    }
    LOG_TRACE("ServerConnection::fileOnDravik(): result=%1 replyResult=%2", result, replyResult);
    return result;
}

short ServerConnection::fileOnDravik(quint32 id, char extension, quint32 version)
{
    LoopBracket loop(connector_);
    short result = -1;
    unsigned attempt = 0;
    for (;;) {
        bool waited = false;
        bool retry = false;
        HX::SslSocketHandle socket = connector_.currentUpstreamSocket();
        if (!socket) {
            waited = true;
            retry = wait_for_retry(attempt, kNormalRetry, "fileOnDravik", QStringLiteral("could not connect"), true);
        } else {
            const short answer = fileOnDravik(*socket, id, extension, version);
            // A relay that ended the connection before its answer came is left at once.
            const bool left = answer == -7 && connector_.leaveIfCut(socket.get());
            socket.reset();
            if (answer == 0 || answer == -1)
                return answer;
            result = answer;
            if (left && connector_.skipDeadUpstream()) {
                attempt = 0;
                continue;
            }
            if (answer == -7) {
                waited = true;
                retry = wait_for_retry(attempt, kNormalRetry, "fileOnDravik", QStringLiteral("Network error"), true);
            } else if (answer == -5) {
                waited = true;
                retry = wait_for_retry(attempt, kSlowRetry, "fileOnDravik", QStringLiteral("upstream answered 'Ask Again'"),
                                       true);
            }
        }
        if (waited && retry) {
            attempt = connector_.skipDeadUpstream() ? 0 : attempt + 1;
            continue;
        }
        if (isShutdownRequested()) {
            connector_.resetUpstreamList("fileOnDravik");
            return result;
        }
        if (!connector_.forceNext()) {
            connector_.resetUpstreamList("fileOnDravik");
            return result;
        }
        attempt = 0;
    }
}

bool ServerConnection::filesetOnDravik(quint32 revisionId, quint32 version, short& result)
{
    if (featureFlags_.is_http_filesets_enabled()) {
        try {
            const bool found = filesetSyncProcessor_->filesetFoundOnStorageService(revisionId, version);
            result = found ? 0 : -1;
            return found;
        } catch (const std::exception& e) {
            LOG_INFO("[%1] Failed check HTTP fileset files content presence for filesetId %2, falling back to the old "
                     "way. (%3)",
                     "filesetOnDravik", revisionId, QString::fromUtf8(e.what()));
        }
    }
    result = fileOnDravik(revisionId, 'F', version);
    return result == 0;
}

// ---- list building ----

void ServerConnection::_buildListOfFilesToDownload(std::vector<ServerWorkItemNetwork>& items, const FilesToFetch& files,
                                                   quint64* totalBytes, quint64* bytesToDownload)
{
    *totalBytes = 0;
    *bytesToDownload = 0;
    StatusServer* status = statusServer();
    status->setStatusText(QCoreApplication::translate("HX::ServerConnection", "Building list of files to download..."));
    status->setProgressMaximum(static_cast<int>(files.size()));
    status->setCurrentProgressValue(0);
    for (const FileToFetch& file : files) {
        status->stepCurrentProgressValue();
        _addToListofFilesToDownload(items, file, totalBytes, bytesToDownload);
    }
}

void ServerConnection::_addToListofFilesToDownload(std::vector<ServerWorkItemNetwork>& items, const FileToFetch& file,
                                                   quint64* totalBytes, quint64* bytesToDownload)
{
    const QString path = PathTool::getPassivePathForFile(file.fileID);
    HXFileMetadata disk(path);
    disk.readBasicData();
    const qint64 onDisk = static_cast<qint64>(disk.dataSize);

    auto append = [&](char fork, qint64 size, quint32 crc, qint64 offset) {
        ServerWorkItemNetwork item;
        item.fileNum = file.fileID;
        item.fork = fork;
        item.fileSize = size;
        item.fileCRC = crc;
        // No resume without a CRC to check the joined copy by.
        item.fileOffset = crc == 0 ? 0 : offset;
        items.push_back(item);
        *bytesToDownload += static_cast<quint64>(size - item.fileOffset);
        LOG_DEBUG("addedfile ID: %1, correct size: %2, offset: %3", file.fileID, size, item.fileOffset);
    };

    // Data fork.
    const qint64 dataSize = file.dataForkSize;
    *totalBytes += static_cast<quint64>(dataSize);
    if (disk.exists && onDisk > 0 && onDisk == dataSize
        && (file.dataForkCRC == 0 || file.dataForkCRC == getCRC32FromFileAtPath(path))) {
        LOG_DEBUG("found file ID: %1, correct size: %2, skipping", file.fileID, dataSize);
    } else if (disk.exists && onDisk == dataSize && onDisk > 0) {
        QFile::remove(path);
        append('D', dataSize, file.dataForkCRC, 0);
    } else if (disk.exists && onDisk > dataSize) {
        LOG_WARN("Error in file:%1 expected size: %2, actual file size: %3", path, dataSize, onDisk);
        QFile::remove(path);
        append('D', dataSize, file.dataForkCRC, 0);
    } else if (disk.exists) {
        append('D', dataSize, file.dataForkCRC, onDisk);
    } else {
        append('D', dataSize, file.dataForkCRC, 0);
    }

    // Resource fork.
    const qint64 resourceSize = file.resourceForkSize;
    if (resourceSize <= 0)
        return;
    *totalBytes += static_cast<quint64>(resourceSize);
    bool fetch = disk.exists;
    qint64 offset = 0;
    if (disk.exists) {
        if (HX::ResourceFork::size(path) == resourceSize
            && (file.resourceForkCRC == 0 || file.resourceForkCRC == HX::ResourceFork::crc(path))) {
            LOG_DEBUG("found resource file ID: %1, correct size: %2, skipping", file.fileID, resourceSize);
            return;
        }
        HX::ResourceFork::removeFork(path);
    }
    const QString temporary = path + QLatin1Char('R');
    const QFileInfo temp(temporary);
    if (temp.exists() && temp.size() != resourceSize) {
        if (temp.size() > resourceSize) {
            LOG_WARN("Error in res file:%1 expected size: %2, actual file size: %3", temporary, resourceSize,
                     temp.size());
            QFile::remove(temporary);
            offset = 0;
        } else {
            offset = temp.size();
        }
        fetch = true;
    } else if (temp.exists()) {
        if (file.resourceForkCRC != 0 && file.resourceForkCRC != getCRC32FromFileAtPath(temporary)) {
            QFile::remove(temporary);
            offset = 0;
            fetch = true;
        }
    } else {
        offset = 0;
        fetch = true;
    }
    if (fetch)
        append('R', resourceSize, file.resourceForkCRC, offset);
    else
        LOG_DEBUG("found resource file ID: %1, correct size: %2, skipping", file.fileID, resourceSize);
}

// ---- the whole revision or a part of it ----

int ServerConnection::downloadAllFilesetFiles(DownloadedRevision& held)
{
    LOG_DEBUG("ServerConnection::downloadAllFilesetFiles(): enter");
    const quint32 revisionId = held.revisionId();
    const std::optional<RevisionDownload> revision = held.view();
    if (!revision) {
        LOG_WARN("[%1] revision %2 is not in the catalog, nothing to download", "downloadAllFilesetFiles", revisionId);
        return kFSManifestNetworkError;
    }
    statusServer()->setStatusText(
        QCoreApplication::translate("HX::ServerConnection", "Downloading %1").arg(revision->description));
    statusServer()->setFileName(QString());
    held.setStatus(kFSDownloading, 0);
    LOG_INFO("about to downloadAllFileset files for %1", revision->fullDescription);

    short result = 0;
    // A presence check the stop broke off answers as a network error would.
    if (!filesetOnDravik(revisionId, revision->version, result))
        return resultOrStop(result);
    sendFilesetStatusImpl(kFSDownloading, revisionId, revision->version, 0, revision->associationId, false);

    FilesToFetch files = held.files();
    skipLinkedFiles(held, *revision, files);
    std::vector<ServerWorkItemNetwork> items;
    items.reserve(files.size() * 2);
    quint64 total = 0;
    quint64 toDownload = 0;
    _buildListOfFilesToDownload(items, files, &total, &toDownload);
    const int downloaded = downloadFilesetFiles(held, items, files, total, toDownload, revision->version);
    LOG_DEBUG("ServerConnection::downloadAllFilesetFiles(): exit");
    return resultOrStop(downloaded);
}

int ServerConnection::downloadSubsetofFilesetFiles(DownloadedRevision& held, quint32 version, const FilesToFetch& files)
{
    LOG_DEBUG("ServerConnection::downloadSubsetofFilesetFiles(): enter");
    const quint32 revisionId = held.revisionId();
    const std::optional<RevisionDownload> revision = held.view();
    if (!revision) {
        LOG_WARN("[%1] revision %2 is not in the catalog, nothing to download", "downloadSubsetofFilesetFiles",
                 revisionId);
        return kFSManifestNetworkError;
    }
    statusServer()->setStatusText(
        QCoreApplication::translate("HX::ServerConnection", "Downloading subset for %1").arg(revision->description));
    statusServer()->setFileName(QString());
    LOG_INFO("about to download subset of files for %1", revision->fullDescription);

    short presence = 0;
    if (!filesetOnDravik(revisionId, version, presence))
        return resultOrStop(presence);
    if (activeNow(held, *revision))
        sendFilesetStatusImpl(kFSDownloading, revisionId, version, 0, revision->associationId, false);

    std::vector<ServerWorkItemNetwork> items;
    quint64 total = 0;
    quint64 toDownload = 0;
    _buildListOfFilesToDownload(items, files, &total, &toDownload);
    const int result = items.empty() ? 0 : downloadFilesetFiles(held, items, files, total, toDownload, version);
    statusServer()->setFileName(QString());
    LOG_DEBUG("ServerConnection::downloadSubsetofFilesetFiles(): exit");
    return resultOrStop(result);
}

// ---- a prepared list, with retries ----

std::optional<int> ServerConnection::downloadFilesetFilesViaHttp(quint32 revisionId, quint32 version,
                                                                 const std::vector<ServerWorkItemNetwork>& items,
                                                                 const FilesToFetch& files)
{
    std::set<uint64_t> ids;
    for (const ServerWorkItemNetwork& item : items)
        ids.insert(item.fileNum);
    FilesetSyncProcessor::ExpectedSizes expected;
    for (const FileToFetch& file : files) {
        if (ids.count(file.fileID)) {
            expected[file.fileID] = {static_cast<uint64_t>(std::max<std::int64_t>(file.dataForkSize, 0)),
                                     static_cast<uint64_t>(std::max<std::int64_t>(file.resourceForkSize, 0))};
        }
    }
    try {
        const int result = filesetSyncProcessor_->processFilesetFiles(revisionId, version, ids, expected);
        if (result == 0) {
            httpMetadataMisses_.erase(revisionId);
            LOG_INFO("[%1] Successfully downloaded all the files using HTTP filesets for filesetID %2",
                     "downloadFilesetFiles", revisionId);
            return 0;
        }
        if (result == 3) {
            const quint32 before = httpMetadataMisses_[revisionId]++;
            if (before > 2) {
                LOG_INFO("[%1] Failed to fetch fileset metadata for HTTP download for filesetID %2, falling back to "
                         "the old way",
                         "downloadFilesetFiles", revisionId);
                return std::nullopt;
            }
            LOG_INFO("[%1] The fileset metadata is not available yet via HTTP for filesetID %2, trying later",
                     "downloadFilesetFiles", revisionId);
            return kFSManifestNetworkError;
        }
    } catch (const std::exception& e) {
        LOG_INFO("[%1] Failed download HTTP fileset files for filesetId %2, falling back to the old way. (%3)",
                 "downloadFilesetFiles", revisionId, QString::fromUtf8(e.what()));
    }
    return std::nullopt;
}

namespace {

// Whether the volume keeps the free-space margin once the forks are on it.
bool roomForForks(quint32 revisionId, const std::vector<ServerWorkItemNetwork>& items, bool http)
{
    qint64 needed = 0;
    for (const ServerWorkItemNetwork& item : items)
        needed += item.fileSize;
    // The HTTPS path keeps a downloaded range and its unpacked files at once.
    if (http)
        needed *= 2;
    qint64 margin;
    {
        QMutexLocker lock(&PrefManager::configLock());
        margin = HXSingleton<PrefManager>::instance()->freeSpaceMargin;
    }
    const qint64 freeSpace = static_cast<qint64>(getFreeSpaceOnRootVolume());
    if (freeSpace - needed >= margin)
        return true;
    LOG_WARN("Error! Downloading fileset %1 failed, disk full! Files size: %2, Free Space on root disk: %3, Free "
             "Space Margin %4",
             revisionId, needed, freeSpace, margin);
    return false;
}

// How the download goes on after an exchange that did not end it.
struct NextTry {
    ServerConnection::RetryMechanism values;
    QString reason;
    // Only the forks that failed their CRC check are asked for again, whole.
    bool crcFailedOnly = false;
};

// Nothing once the forks are all there or the exchange gave up.
std::optional<NextTry> nextTry(int result, ServerConnection::RequestStatus status,
                               const std::vector<ServerWorkItemNetwork>& crcFailed)
{
    if (result == kFSManifestNetworkError)
        return NextTry{kNormalRetry, QStringLiteral("Error downloading files: %1").arg(result)};
    switch (status) {
    case ServerConnection::requestDone:
        return std::nullopt;
    case ServerConnection::requestRetry:
        if (result == kCrcCheckFailed && !crcFailed.empty())
            return NextTry{kSlowRetry, QStringLiteral("CRC Check error"), true};
        return NextTry{kNormalRetry, QStringLiteral("Error downloading files: %1").arg(result)};
    case ServerConnection::requestBusy:
        return NextTry{kSlowRetry, QStringLiteral("Error downloading files (Busy): %1").arg(result)};
    default:
        LOG_WARN("[%1] Error downloading files: %2 - giving up", "downloadFilesetFiles", result);
        return std::nullopt;
    }
}

// The forks to ask for on the next try, and their bytes still to come.
void keepUnfinished(std::vector<ServerWorkItemNetwork>& work, std::vector<ServerWorkItemNetwork>& crcFailed,
                    bool crcFailedOnly, quint64& bytesToDownload)
{
    bytesToDownload = 0;
    if (crcFailedOnly) {
        for (ServerWorkItemNetwork& item : crcFailed) {
            item.fileOffset = 0;
            bytesToDownload += static_cast<quint64>(item.fileSize);
        }
        work = crcFailed;
        return;
    }
    // Forks finished whole before the break are not asked for again; the rest go on from the
    // offsets they reached.
    std::vector<ServerWorkItemNetwork> remaining;
    for (ServerWorkItemNetwork item : work) {
        const bool failed = std::any_of(crcFailed.begin(), crcFailed.end(),
                                        [&](const ServerWorkItemNetwork& f) { return sameFork(f, item); });
        if (item.fileSize > 0 && item.fileOffset >= item.fileSize && !failed)
            continue;
        if (failed)
            item.fileOffset = 0;
        bytesToDownload += static_cast<quint64>(item.fileSize - item.fileOffset);
        remaining.push_back(item);
    }
    if (!remaining.empty())
        work = remaining;
}

} // namespace

int ServerConnection::downloadFilesetFiles(DownloadedRevision& revision,
                                           const std::vector<ServerWorkItemNetwork>& items, const FilesToFetch& files,
                                           quint64 totalBytes, quint64 bytesToDownload, quint32 version)
{
    const quint32 revisionId = revision.revisionId();
    if (files.empty())
        return 0;
    const bool http = featureFlags_.is_http_filesets_enabled();
    if (!roomForForks(revisionId, items, http))
        return kFSDiskFull;
    if (http) {
        const std::optional<int> viaHttp = downloadFilesetFilesViaHttp(revisionId, version, items, files);
        if (viaHttp)
            return *viaHttp;
    }
    return downloadWithRetries(revision, items, files, totalBytes, bytesToDownload);
}

int ServerConnection::downloadWithRetries(DownloadedRevision& revision, std::vector<ServerWorkItemNetwork> work,
                                          const FilesToFetch& files, quint64 totalBytes, quint64 bytesToDownload)
{
    LoopBracket loop(connector_);
    unsigned attempt = 0;
    int result = 0;
    bool noNext = false;
    for (;;) {
        RequestStatus status = requestDone;
        std::vector<ServerWorkItemNetwork> crcFailed;
        result = _downloadFilesetFiles(revision, work, files, totalBytes, bytesToDownload, status, crcFailed);
        const std::optional<NextTry> next = nextTry(result, status, crcFailed);
        if (!next)
            break;
        keepUnfinished(work, crcFailed, next->crcFailedOnly, bytesToDownload);
        // A relay that cut this exchange's reply short is left for the next upstream at once: no wait
        // on the relay it no longer uses.
        if (!isShutdownRequested() && connector_.skipCutUpstream()) {
            attempt = 0;
            continue;
        }
        const bool again = wait_for_retry(attempt, next->values, "downloadFilesetFiles", next->reason, true);
        if (again) {
            attempt = connector_.skipDeadUpstream() ? 0 : attempt + 1;
            continue;
        }
        if (isShutdownRequested())
            break;
        if (!connector_.forceNext()) {
            noNext = true;
            break;
        }
        attempt = 0;
    }
    if (cutByStop(result))
        return kFSClientAboutToClose;
    if (noNext)
        connector_.resetUpstreamList("downloadFilesetFiles");
    if (result == 0 || result == kFSFilesNotFoundOnServer || result == -5 || result == kFSDiskFull)
        return result;
    return kFSManifestNetworkError;
}

// ---- one exchange ----

namespace {

using RequestStatus = ServerConnection::RequestStatus;

// Ends the exchange with no try after it.
int giveUp(RequestStatus& status, int code)
{
    status = ServerConnection::requestGiveUp;
    return code;
}

// Less than a chunk left on the volume of `path`: a short write sets no error, the free space tells.
bool lowOnSpace(const QString& path)
{
    return getFreeSpaceAtPath(QFileInfo(path).path()) < static_cast<quint64>(kChunk);
}

// A write to the passive copy at `path` failed: logged, the copy deleted. A disk that filled up
// is not worth another try.
int writeFailed(QFile& file, const QString& path, int error, RequestStatus& status)
{
    const bool full = file.error() == QFileDevice::ResourceError || lowOnSpace(path);
    logWriteFailure(file, path, full, error);
    file.close();
    QFile::remove(path);
    return giveUp(status, full ? kFSDiskFull : -1);
}

// The running CRC of a resumed fork starts with the bytes already on disk.
std::vector<quint32> resumedCrcs(const std::vector<ServerWorkItemNetwork>& items)
{
    std::vector<quint32> crcs(items.size(), 0);
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].fileOffset > 0)
            crcs[i] = getCRC32FromFileAtPath(passivePathForFile(items[i]));
    }
    return crcs;
}

// The request: the header, then the work item of every fork in network order.
ServerConnection::ReplyDevice sendFilesRequest(ServerConnection& connection,
                                               const std::vector<ServerWorkItemNetwork>& items)
{
    DravikRequest header;
    header.requestCode = HX::dravik::DR_REQUEST_DOWNLOAD_ALL_FILESET_FILES;
    const quint64 user = static_cast<quint64>(connection.userId());
    header.versionOrUserId = static_cast<quint32>(user & 0xffffffffu);
    header.clientPlatform = clientPlatformTypeFromSystemVersion();
    header.subType = 'D';
    header.param1 = static_cast<quint32>(items.size());
    header.param3 = static_cast<quint32>(user >> 32);
    QByteArray payload;
    payload.reserve(static_cast<qsizetype>(items.size() * ServerWorkItemNetwork::kSize));
    for (ServerWorkItemNetwork item : items) {
        item.hton();
        payload.append(reinterpret_cast<const char*>(&item), ServerWorkItemNetwork::kSize);
    }
    return connection.sendRequest(header, "_downloadFilesetFiles", payload);
}

// A reply that sends no forks: the code to return, with the status that tells the retry loop
// what to do.
int replyOutcome(const DravikReply& reply, const QString& description, RequestStatus& status)
{
    switch (reply.result) {
    case -6:
        status = ServerConnection::requestRetry;
        LOG_WARN("%1 not downloaded from server because that server/dravik has no disk space left", description);
        return 15;
    case -5:
        LOG_INFO("server is busy, ask again later for %1 files", description);
        return -5;
    case -1:
        LOG_INFO("fileID: %1 fork: %2 not found on server", reply.extra1, static_cast<char>(reply.replierPlatform));
        return giveUp(status, kFSFilesNotFoundOnServer);
    default:
        status = ServerConnection::requestRetry;
        LOG_INFO("server return error: %1", reply.result);
        return reply.result;
    }
}

// A read that ran out of time (or crawled) on a connection still open: the upstream took the
// request and stopped answering. The connector's rule decides whether that relay is left.
bool noteTimedOut(ServerConnection& connection, QIODevice* device)
{
    auto* socket = qobject_cast<HX::SslSocket*>(device);
    if (!socket || isShutdownRequested() || socket->error() != QAbstractSocket::SocketTimeoutError
        || socket->state() != QAbstractSocket::ConnectedState)
        return false;
    connection.connector().leaveIfFailed(socket);
    return true;
}

// A read that came short because the upstream ended the connection midway: the exchange broke
// off, as a transfer does; a relay doing so is left (the connector's rule).
bool noteCut(ServerConnection& connection, QIODevice* device)
{
    auto* socket = qobject_cast<HX::SslSocket*>(device);
    if (!socket || isShutdownRequested() || socket->state() == QAbstractSocket::ConnectedState)
        return false;
    connection.connector().leaveIfCut(socket);
    return true;
}

// The reply's header: nothing when the forks follow, else the code that ends the exchange.
std::optional<int> readFilesReply(ServerConnection& connection, QIODevice* device, const QString& description,
                                  RequestStatus& status)
{
    DravikReply reply(DravikReply::REPLY_VERSION_2);
    const bool read = connection.readResponse(device, reply);
    if (!read && noteTimedOut(connection, device)) {
        LOG_WARN("[%1] no answer to the download request within the time-out", "_downloadFilesetFiles");
        status = ServerConnection::requestRetry;
        return kFSManifestNetworkError;
    }
    // Cut short, not wrong: tried again (from the next upstream when a relay cut it).
    if (!read && noteCut(connection, device)) {
        status = ServerConnection::requestRetry;
        return kFSManifestNetworkError;
    }
    if (!read || reply.magic != HX::dravik::kMagic
        || reply.requestCode != HX::dravik::DR_REQUEST_DOWNLOAD_ALL_FILESET_FILES) {
        LOG_DEBUG("error validating return code from server");
        return giveUp(status, -1);
    }
    if (reply.result == 0)
        return std::nullopt;
    return replyOutcome(reply, description, status);
}

// The status print and the server's percentage while the forks arrive. The server hears at each
// fifth of the revision's bytes, and there the print's text alternates between the revision's
// name and a plain one.
class DownloadProgress {
public:
    DownloadProgress(ServerConnection& connection, DownloadedRevision& held, const RevisionDownload& revision,
                     quint64 totalBytes, quint64 bytesToDownload)
        : m_connection(connection)
        , m_held(held)
        , m_revision(revision)
        , m_total(totalBytes)
        , m_step(totalBytes / 5)
        , m_done(totalBytes - std::min(bytesToDownload, totalBytes))
        , m_stepCounter((totalBytes > 4 && m_step > 0) ? m_done % m_step : 0)
        , m_textA(QCoreApplication::translate("HX::ServerConnection", "Downloading %1").arg(revision.description))
        , m_textB(QCoreApplication::translate("HX::ServerConnection", "Downloading..."))
    {
    }

    // The server has begun to send the forks.
    void start()
    {
        LOG_INFO("Downloading %1", m_revision.fullDescription);
        if (m_total != 0)
            report();
        statusServer()->setStatusText(m_textA);
        statusServer()->setProgressMaximum(static_cast<int>(m_total >> 20));
    }

    // The most one read from the socket may take before the progress is told again: a
    // hundredth of the revision, never less than one chunk.
    qint64 reportingSlice() const { return static_cast<qint64>(std::max<quint64>(kChunk, m_total / 100)); }

    void advance(qint64 length, const QString& shownName)
    {
        StatusServer* print = statusServer();
        print->setFileName(shownName);
        m_done += static_cast<quint64>(length);
        print->setCurrentProgressValue(static_cast<int>(m_done >> 20));
        const double fraction = m_total ? double(m_done) / double(m_total) : 0.0;
        if (fraction - m_lastFraction >= 0.01) {
            m_lastFraction = fraction;
            m_held.setStatus(kFSDownloading, static_cast<float>(fraction));
        }
        m_stepCounter += static_cast<quint64>(length);
        if (m_step > 0 && m_stepCounter >= m_step) {
            report();
            m_stepCounter = m_total > 4 ? m_done % m_step : 0;
            print->setStatusText(m_showB ? m_textB : m_textA);
            m_showB = !m_showB;
        }
    }

private:
    void report()
    {
        m_connection.sendFilesetStatusImpl(kFSDownloading, m_revision.revisionId, m_revision.version,
                                           static_cast<int>(m_done * 100 / m_total), m_revision.associationId, false);
        // The portal hears what the server hears.
        m_held.showOnPortal(m_textA, double(m_done) / double(m_total));
    }

    ServerConnection& m_connection;
    DownloadedRevision& m_held;
    const RevisionDownload& m_revision;
    const quint64 m_total;
    const quint64 m_step;
    quint64 m_done;
    quint64 m_stepCounter;
    const QString m_textA;
    const QString m_textB;
    bool m_showB = true;
    double m_lastFraction = 0;
};

// What the forks of one exchange share. Every fork is made durable before the revision is
// reported downloaded, all of them in one pass at the end rather than one wait per file; an
// early return flushes what is listed.
struct ForkStream {
    ForkStream(ServerConnection& connection_, QIODevice* device_, DownloadProgress& progress_, RequestStatus& status_)
        : connection(connection_)
        , device(device_)
        , socket(qobject_cast<HX::SslSocket*>(device_))
        , progress(progress_)
        , status(status_)
    {
    }

    ServerConnection& connection;
    QIODevice* device;
    HX::SslSocket* socket; // the device when it is one: the forks go straight into the files
    DownloadProgress& progress;
    RequestStatus& status;
    std::vector<char> buffer = std::vector<char>(kChunk);
    HX::BatchedFlush durable;
};

// One read from the stream and its write into the passive copy.
struct Chunk {
    qint64 length = 0; // bytes to count; the socket's copy counts a broken one itself
    bool received = true;
    bool written = true;
    int writeError = 0;
};

Chunk chunkFromSocket(ForkStream& stream, QFile& file, ServerWorkItemNetwork& item, HX::CRC32& crc,
                      const QString& local)
{
    // Straight from the socket into the file, the CRC summed beside the reads.
    Chunk chunk;
    // The portal shows the bytes as they come: a slice never runs past the next hundredth.
    chunk.length = std::min({kSocketSlice, stream.progress.reportingSlice(), item.fileSize - item.fileOffset});
    const qint64 before = file.pos();
    errno = 0;
    const int copied = stream.socket->readRawDataAndWriteToFile(file, chunk.length, &crc);
    chunk.writeError = errno;
    const qint64 got = file.pos() - before;
    if (copied != 0) {
        chunk.written = file.error() == QFileDevice::NoError && !lowOnSpace(local);
        chunk.received = !chunk.written; // a write that failed is not a transfer that broke
        // What came before the break stays on disk and counts for the next try.
        item.fileOffset += got;
        chunk.length = 0;
    }
    return chunk;
}

Chunk chunkFromDevice(ForkStream& stream, QFile& file, const ServerWorkItemNetwork& item, HX::CRC32& crc)
{
    Chunk chunk;
    int size = static_cast<int>(std::min<qint64>(kChunk, item.fileSize - item.fileOffset));
    chunk.received = stream.connection.readResponse(stream.device, stream.buffer.data(), size);
    if (chunk.received) {
        crc.accumulateDataToCRC32(reinterpret_cast<const unsigned char*>(stream.buffer.data()), size);
        errno = 0;
        chunk.written = file.write(stream.buffer.data(), size) == size;
        chunk.writeError = errno;
        chunk.length = size;
    }
    return chunk;
}

// The fork's bytes from its offset to its end: nothing when all of them are in the file, else
// the code that ends the exchange.
std::optional<int> receiveForkData(ForkStream& stream, QFile& file, const QString& local, ServerWorkItemNetwork& item,
                                   HX::CRC32& crc, const QString& shownName)
{
    qint64 unsubmitted = 0; // bytes written since the disk was last asked to write them out
    while (item.fileOffset < item.fileSize) {
        const Chunk chunk =
            stream.socket ? chunkFromSocket(stream, file, item, crc, local) : chunkFromDevice(stream, file, item, crc);
        if (!chunk.received) {
            LOG_WARN("error recv'ing data in downloadFilesetFiles: %1", stream.device->errorString());
            if (!noteTimedOut(stream.connection, stream.device))
                noteCut(stream.connection, stream.device);
            file.flush();
            ::fsync(file.handle());
            stream.status = ServerConnection::requestRetry;
            return 13;
        }
        if (!chunk.written)
            return writeFailed(file, local, chunk.writeError, stream.status);
        item.fileOffset += chunk.length;
        // A large fork goes to the disk while the rest arrives, so the final flush waits
        // only for its tail.
        unsubmitted += chunk.length;
        if (unsubmitted >= kSocketSlice && item.fileOffset < item.fileSize && file.flush()) {
            stream.durable.written(file.handle(), local, unsubmitted);
            unsubmitted = 0;
        }
        stream.progress.advance(chunk.length, shownName);
    }
    return std::nullopt;
}

// The copy's buffers out and the copy listed for the durable pass.
std::optional<int> closeFork(ForkStream& stream, QFile& file, const QString& local)
{
    errno = 0;
    const bool synced = file.flush();
    const int flushError = errno;
    if (synced)
        stream.durable.add(file.handle(), local);
    file.close();
    if (synced && file.error() == QFileDevice::NoError)
        return std::nullopt;
    stream.durable.remove(local);
    return writeFailed(file, local, flushError, stream.status);
}

// False when the fork goes onto the list of forks to fetch again whole: its CRC did not match,
// or the other fork of its file is on the list already.
bool checkForkCrc(ForkStream& stream, const ServerWorkItemNetwork& item, quint32 crc, const FileToFetch* described,
                  const QString& local, std::vector<ServerWorkItemNetwork>& crcFailed)
{
    const auto fetchAgain = [&] {
        stream.durable.remove(local);
        QFile::remove(local);
        crcFailed.push_back(item);
        return false;
    };
    const auto listed = std::find_if(crcFailed.begin(), crcFailed.end(),
                                     [&](const ServerWorkItemNetwork& f) { return f.fileNum == item.fileNum; });
    if (listed != crcFailed.end()) {
        LOG_INFO("found %1 fork for fileID:%2 in crcFailedFileList, adding %3 fork to crcFailedFileList",
                 ServerConnection::getForkMeaning(listed->fork), item.fileNum,
                 ServerConnection::getForkMeaning(item.fork));
        return fetchAgain();
    }
    quint32 expected = item.fileCRC;
    if (described)
        expected = item.fork == 'D' ? described->dataForkCRC : described->resourceForkCRC;
    if (item.fileCRC != 0 && expected != crc) {
        LOG_INFO("error with %1 fork crc validation on fileID:%2, crc in fileset: %3, crc on disk: %4",
                 ServerConnection::getForkMeaning(item.fork), item.fileNum, expected, crc);
        return fetchAgain();
    }
    return true;
}

// The resource fork received into its temporary file becomes the passive copy's fork.
std::optional<int> joinResourceFork(ForkStream& stream, const QString& local, quint32 fileNum)
{
    const QString passive = PathTool::getPassivePathForFile(fileNum);
    HX::ResourceFork::removeFork(passive);
    HX::ResourceFork fork(passive);
    QFile temporary(local);
    if (!fork.open(QIODevice::WriteOnly | QIODevice::Truncate) || !temporary.open(QIODevice::ReadOnly)) {
        LOG_WARN("Error opening resource fork for file at: %1", passive);
        return giveUp(stream.status, -1);
    }
    bool copied = true;
    while (copied && !temporary.atEnd()) {
        const qint64 n = temporary.read(stream.buffer.data(), kChunk);
        copied = n >= 0 && fork.write(stream.buffer.data(), n) == n;
    }
    copied = copied && fork.flush();
    fork.close();
    temporary.close();
    stream.durable.remove(local);
    if (!copied) {
        LOG_WARN("Error opening resource fork for file at: %1", passive);
        HX::ResourceFork::removeFork(passive);
        return giveUp(stream.status, -1);
    }
    stream.durable.add(-1, HX::ResourceFork::resourceForkPathForFile(passive));
    QFile::remove(local);
    return std::nullopt;
}

// One fork from the stream into its passive copy, checked by its CRC and, for a resource fork,
// joined to the file: nothing when the next fork may follow, else the code that ends the
// exchange.
std::optional<int> receiveFork(ForkStream& stream, ServerWorkItemNetwork& item, quint32 runningCrc,
                               const FileToFetch* described, std::vector<ServerWorkItemNetwork>& crcFailed)
{
    LOG_DEBUG("about to download file ID:%1 fork:%2", item.fileNum, item.fork);
    const QString local = passivePathForFile(item);
    LOG_DEBUG("downloadFilesetFiles(). Download file: %1", local);
    QFile file(local);
    // A stale tail beyond the offset would end up inside the joined copy.
    if (!file.open(QIODevice::ReadWrite) || !file.resize(item.fileOffset) || !file.seek(item.fileOffset)) {
        LOG_WARN("Error %1 creating local datafile %2, deleting it", static_cast<int>(file.error()), local);
        file.close();
        QFile::remove(local);
        return giveUp(stream.status, -1);
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                        | QFileDevice::ReadOther);
    HX::CRC32 crc;
    crc.crc = runningCrc;
    if (item.fileSize == 0)
        return std::nullopt;
    LOG_DEBUG("downloading file %1 %2 to %3, expected bytes %4.", item.fileNum, item.fork, local,
              item.fileSize - item.fileOffset);
    const QString shownName = described ? described->name : QString();
    if (const std::optional<int> end = receiveForkData(stream, file, local, item, crc, shownName))
        return end;
    if (const std::optional<int> end = closeFork(stream, file, local))
        return end;
    if (!checkForkCrc(stream, item, crc.crc, described, local, crcFailed))
        return std::nullopt;
    if (item.fork == 'R') {
        if (const std::optional<int> end = joinResourceFork(stream, local, item.fileNum))
            return end;
    }
    LOG_DEBUG("finished downloading file: %1", item.fileNum);
    return std::nullopt;
}

// Every listed fork on disk for good: nothing, else the code that ends the exchange.
std::optional<int> finishDurable(HX::BatchedFlush& durable, RequestStatus& status)
{
    QString notFlushed;
    if (durable.flush(&notFlushed))
        return std::nullopt;
    const int error = errno;
    LOG_WARN("Error %1 writing local datafile %2: %3", error, notFlushed, qt_error_string(error));
    const bool full = error == ENOSPC || error == EDQUOT || lowOnSpace(notFlushed);
    QFile::remove(notFlushed);
    return giveUp(status, full ? kFSDiskFull : -1);
}

// The files of the list by ID, for the names and CRCs the forks are received with.
class FileIndex {
public:
    explicit FileIndex(const FilesToFetch& files)
    {
        m_files.reserve(files.size());
        for (const FileToFetch& file : files)
            m_files.emplace(file.fileID, &file);
    }
    const FileToFetch* find(quint32 fileID) const
    {
        const auto found = m_files.find(fileID);
        return found == m_files.end() ? nullptr : found->second;
    }

private:
    std::unordered_map<quint32, const FileToFetch*> m_files;
};

} // namespace

int ServerConnection::_downloadFilesetFiles(DownloadedRevision& held, std::vector<ServerWorkItemNetwork>& items,
                                            const FilesToFetch& files, quint64 totalBytes, quint64 bytesToDownload,
                                            RequestStatus& status, std::vector<ServerWorkItemNetwork>& crcFailed)
{
    status = requestBusy;
    const std::vector<quint32> runningCrc = resumedCrcs(items);
    StatusServer* print = statusServer();
    print->setStatusText(QCoreApplication::translate("HX::ServerConnection", "Sending download request to server..."));
    print->setCurrentProgressValue(0);
    print->setProgressMaximum(static_cast<int>(items.size()));
    const quint32 revisionId = held.revisionId();
    const std::optional<RevisionDownload> revision = held.view();
    if (!revision) {
        LOG_WARN("[%1] revision %2 is not in the catalog", "_downloadFilesetFiles", revisionId);
        return giveUp(status, -1);
    }

    ReplyDevice device = sendFilesRequest(*this, items);
    if (!device)
        return kFSManifestNetworkError;
    if (const std::optional<int> refused = readFilesReply(*this, device.get(), revision->description, status))
        return *refused;

    DownloadProgress progress(*this, held, *revision, totalBytes, bytesToDownload);
    progress.start();
    const FileIndex described(files);
    ForkStream stream(*this, device.get(), progress, status);
    for (size_t i = 0; i < items.size(); ++i) {
        ServerWorkItemNetwork& item = items[i];
        const FileToFetch* file = described.find(item.fileNum);
        if (const std::optional<int> end = receiveFork(stream, item, runningCrc[i], file, crcFailed))
            return *end;
    }
    if (!crcFailed.empty()) {
        status = requestRetry;
        return kCrcCheckFailed;
    }
    if (const std::optional<int> failed = finishDurable(stream.durable, status))
        return *failed;
    const FilesetStatusValue final = activeNow(held, *revision) ? kFSActive : kFSDownloaded;
    sendFilesetStatusImpl(final, revisionId, revision->version, 0, revision->associationId, false);
    held.setStatus(final, 0);
    LOG_INFO("finished downloadFileset files for %1", revision->description);
    status = requestDone;
    return 0;
}

// ---- the payload of a configuration profile ----

int ServerConnection::downloadProfileFile(const QString& profileId, quint32 fileId, const QString& directoryUser)
{
    const QString fingerprint = HXSingleton<ClientFingerprint>::instance()->getMachineFingerprint();
    const NetworkReply reply =
        HXSingleton<InventoryClient>::instance()->blockingDownloadMacProfile(profileId, fingerprint, directoryUser);
    if (!reply.errorString.isEmpty()) {
        LOG_WARN("error receiving profile id %1, status code is %2", profileId, reply.status);
        return reply.status;
    }
    // Written whole or not at all, so a failed write never leaves half a profile as the passive copy.
    const QString path = PathTool::getPassivePathForFile(fileId);
    QString why;
    if (!SafeFile::write(path, reply.body, 0644, &why)) {
        LOG_WARN("failed to write %1 bytes to file %2 for profile id %3", qint64(reply.body.size()), path, profileId);
        LOG_DEBUG("[%1] %2", "downloadProfileFile", why);
        return -1;
    }
    return 0;
}

} // namespace HX
