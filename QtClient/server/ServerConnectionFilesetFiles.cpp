// The fileset file downloads of the server connection: the presence check ("gFIN"), the list
// of forks still missing on disk, and the one request ("dLAF") whose reply streams them all.
#include "QtClient/server/ServerConnection.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/server/ClientFingerprint.h"
#include "QtClient/fileset/File.h"
#include "QtClient/fileset/FilesetContainer.h"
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

QString describe(const FilesetContainer& revision, bool both)
{
    return FilesetContainer::getLogDescription(revision.name, revision.filesetId, revision.revisionName,
                                               revision.revisionId, both);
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
            Q_EMIT serverContacted();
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
            socket.reset();
            if (answer == 0 || answer == -1)
                return answer;
            result = answer;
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
            ++attempt;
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

void ServerConnection::_buildListOfFilesToDownload(std::vector<ServerWorkItemNetwork>& items, const FileMap& files,
                                                   quint64* totalBytes, quint64* bytesToDownload)
{
    *totalBytes = 0;
    *bytesToDownload = 0;
    StatusServer* status = statusServer();
    status->setStatusText(QCoreApplication::translate("HX::ServerConnection", "Building list of files to download..."));
    status->setProgressMaximum(static_cast<int>(files.size()));
    status->setCurrentProgressValue(0);
    for (const auto& [id, file] : files) {
        status->stepCurrentProgressValue();
        _addToListofFilesToDownload(items, file, totalBytes, bytesToDownload);
    }
}

void ServerConnection::_addToListofFilesToDownload(std::vector<ServerWorkItemNetwork>& items,
                                                   const QSharedPointer<HX::File>& file, quint64* totalBytes,
                                                   quint64* bytesToDownload)
{
    if (!file)
        return;
    const QString path = PathTool::getPassivePathForFile(file->fileID);
    HXFileMetadata disk(path);
    disk.readBasicData();
    const qint64 onDisk = static_cast<qint64>(disk.dataSize);

    auto append = [&](char fork, qint64 size, quint32 crc, qint64 offset) {
        ServerWorkItemNetwork item;
        item.fileNum = file->fileID;
        item.fork = fork;
        item.fileSize = size;
        item.fileCRC = crc;
        // No resume without a CRC to check the joined copy by.
        item.fileOffset = crc == 0 ? 0 : offset;
        items.push_back(item);
        *bytesToDownload += static_cast<quint64>(size - item.fileOffset);
        LOG_DEBUG("addedfile ID: %1, correct size: %2, offset: %3", file->fileID, size, item.fileOffset);
    };

    // Data fork.
    const qint64 dataSize = file->dataForkSize;
    *totalBytes += static_cast<quint64>(dataSize);
    if (disk.exists && onDisk > 0 && onDisk == dataSize
        && (file->dataForkCRC == 0 || file->dataForkCRC == getCRC32FromFileAtPath(path))) {
        LOG_DEBUG("found file ID: %1, correct size: %2, skipping", file->fileID, dataSize);
    } else if (disk.exists && onDisk == dataSize && onDisk > 0) {
        QFile::remove(path);
        append('D', dataSize, file->dataForkCRC, 0);
    } else if (disk.exists && onDisk > dataSize) {
        LOG_WARN("Error in file:%1 expected size: %2, actual file size: %3", path, dataSize, onDisk);
        QFile::remove(path);
        append('D', dataSize, file->dataForkCRC, 0);
    } else if (disk.exists) {
        append('D', dataSize, file->dataForkCRC, onDisk);
    } else {
        append('D', dataSize, file->dataForkCRC, 0);
    }

    // Resource fork.
    const qint64 resourceSize = file->resourceForkSize;
    if (resourceSize <= 0)
        return;
    *totalBytes += static_cast<quint64>(resourceSize);
    bool fetch = disk.exists;
    qint64 offset = 0;
    if (disk.exists) {
        if (HX::ResourceFork::size(path) == resourceSize
            && (file->resourceForkCRC == 0 || file->resourceForkCRC == HX::ResourceFork::crc(path))) {
            LOG_DEBUG("found resource file ID: %1, correct size: %2, skipping", file->fileID, resourceSize);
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
        if (file->resourceForkCRC != 0 && file->resourceForkCRC != getCRC32FromFileAtPath(temporary)) {
            QFile::remove(temporary);
            offset = 0;
            fetch = true;
        }
    } else {
        offset = 0;
        fetch = true;
    }
    if (fetch)
        append('R', resourceSize, file->resourceForkCRC, offset);
    else
        LOG_DEBUG("found resource file ID: %1, correct size: %2, skipping", file->fileID, resourceSize);
}

// ---- the whole revision or a part of it ----

int ServerConnection::downloadAllFilesetFiles(quint32 revisionId)
{
    LOG_DEBUG("ServerConnection::downloadAllFilesetFiles(): enter");
    const QSharedPointer<FilesetContainer> revision = Catalog::instance()->inventoryFileset(revisionId);
    if (!revision) {
        LOG_WARN("[%1] revision %2 is not in the catalog, nothing to download", "downloadAllFilesetFiles", revisionId);
        return kFSManifestNetworkError;
    }
    statusServer()->setStatusText(QCoreApplication::translate("HX::ServerConnection", "Downloading %1").arg(describe(*revision, false)));
    statusServer()->setFileName(QString());
    revision->setStatus(kFSDownloading, 0);
    LOG_INFO("about to downloadAllFileset files for %1", describe(*revision, true));

    short result = 0;
    if (!filesetOnDravik(revisionId, revision->version, result))
        return result;
    sendFilesetStatusImpl(kFSDownloading, revisionId, revision->version, 0, revision->associationId, false);

    FileMap files = revision->files;
    // Files whose active copy already matches become passive copies by a link, not a download.
    quint64 sum = 0;
    quint64 skipped = 0;
    std::vector<quint32> linked;
    for (const auto& [id, file] : files) {
        const quint64 sizes = quint64(file->dataForkSize) + quint64(file->resourceForkSize);
        sum += sizes;
        if (file->activeFileDataMatchesExactly() && file->makeHardLink()) {
            linked.push_back(id);
            skipped += sizes;
        }
    }
    if (!linked.empty()) {
        LOG_INFO("Skipped download of %1 files (%2 percent of data) for %3 because they match existing copies on "
                 "this machine.",
                 quint64(linked.size()), sum == 0 ? quint64(100) : skipped * 100 / sum, describe(*revision, false));
        for (const quint32 id : linked)
            files.erase(id);
    }
    std::vector<ServerWorkItemNetwork> items;
    items.reserve(files.size() * 2);
    quint64 total = 0;
    quint64 toDownload = 0;
    _buildListOfFilesToDownload(items, files, &total, &toDownload);
    const int downloaded = downloadFilesetFiles(revisionId, items, files, total, toDownload, revision->version);
    LOG_DEBUG("ServerConnection::downloadAllFilesetFiles(): exit");
    return downloaded;
}

int ServerConnection::downloadSubsetofFilesetFiles(quint32 revisionId, quint32 version, const FileMap& files)
{
    LOG_DEBUG("ServerConnection::downloadSubsetofFilesetFiles(): enter");
    const QSharedPointer<FilesetContainer> revision = Catalog::instance()->inventoryFileset(revisionId);
    if (!revision) {
        LOG_WARN("[%1] revision %2 is not in the catalog, nothing to download", "downloadSubsetofFilesetFiles",
                 revisionId);
        return kFSManifestNetworkError;
    }
    statusServer()->setStatusText(QCoreApplication::translate("HX::ServerConnection", "Downloading subset for %1").arg(describe(*revision, false)));
    statusServer()->setFileName(QString());
    LOG_INFO("about to download subset of files for %1", describe(*revision, true));

    short presence = 0;
    if (!filesetOnDravik(revisionId, version, presence))
        return presence;
    if (revision->isActive())
        sendFilesetStatusImpl(kFSDownloading, revisionId, version, 0, revision->associationId, false);

    std::vector<ServerWorkItemNetwork> items;
    quint64 total = 0;
    quint64 toDownload = 0;
    _buildListOfFilesToDownload(items, files, &total, &toDownload);
    const int result = items.empty() ? 0 : downloadFilesetFiles(revisionId, items, files, total, toDownload, version);
    statusServer()->setFileName(QString());
    LOG_DEBUG("ServerConnection::downloadSubsetofFilesetFiles(): exit");
    return result;
}

// ---- a prepared list, with retries ----

std::optional<int> ServerConnection::downloadFilesetFilesViaHttp(quint32 revisionId, quint32 version,
                                                                 const std::vector<ServerWorkItemNetwork>& items,
                                                                 const FileMap& files)
{
    std::set<uint64_t> ids;
    FilesetSyncProcessor::ExpectedSizes expected;
    for (const ServerWorkItemNetwork& item : items) {
        ids.insert(item.fileNum);
        const auto file = files.find(item.fileNum);
        if (file != files.end() && file->second) {
            expected[item.fileNum] = {static_cast<uint64_t>(std::max<std::int64_t>(file->second->dataForkSize, 0)),
                                      static_cast<uint64_t>(std::max<std::int64_t>(file->second->resourceForkSize, 0))};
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

int ServerConnection::downloadFilesetFiles(quint32 revisionId, const std::vector<ServerWorkItemNetwork>& items,
                                           const FileMap& files, quint64 totalBytes, quint64 bytesToDownload,
                                           quint32 version)
{
    if (files.empty())
        return 0;
    const bool http = featureFlags_.is_http_filesets_enabled();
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
    if (freeSpace - needed < margin) {
        LOG_WARN("Error! Downloading fileset %1 failed, disk full! Files size: %2, Free Space on root disk: %3, Free "
                 "Space Margin %4",
                 revisionId, needed, freeSpace, margin);
        return kFSDiskFull;
    }

    if (http) {
        const std::optional<int> viaHttp = downloadFilesetFilesViaHttp(revisionId, version, items, files);
        if (viaHttp)
            return *viaHttp;
    }

    std::vector<ServerWorkItemNetwork> work = items;
    LoopBracket loop(connector_);
    unsigned attempt = 0;
    int result = 0;
    bool noNext = false;
    for (;;) {
        RequestStatus status = requestDone;
        std::vector<ServerWorkItemNetwork> crcFailed;
        result = _downloadFilesetFiles(revisionId, work, files, totalBytes, bytesToDownload, status, crcFailed);
        RetryMechanism values = kNormalRetry;
        QString reason;
        bool crcRetry = false;
        if (result == kFSManifestNetworkError) {
            reason = QStringLiteral("Error downloading files: %1").arg(result);
        } else if (status == requestDone) {
            break;
        } else if (status == requestRetry && result == kCrcCheckFailed && !crcFailed.empty()) {
            values = kSlowRetry;
            reason = QStringLiteral("CRC Check error");
            crcRetry = true;
        } else if (status == requestRetry) {
            reason = QStringLiteral("Error downloading files: %1").arg(result);
        } else if (status == requestBusy) {
            values = kSlowRetry;
            reason = QStringLiteral("Error downloading files (Busy): %1").arg(result);
        } else {
            LOG_WARN("[%1] Error downloading files: %2 - giving up", "downloadFilesetFiles", result);
            break;
        }
        const bool again = wait_for_retry(attempt, values, "downloadFilesetFiles", reason, true);
        if (crcRetry) {
            bytesToDownload = 0;
            for (ServerWorkItemNetwork& item : crcFailed) {
                item.fileOffset = 0;
                bytesToDownload += static_cast<quint64>(item.fileSize);
            }
            work = crcFailed;
        } else {
            // Forks finished whole before the break are not asked for again; the rest go on
            // from the offsets they reached.
            std::vector<ServerWorkItemNetwork> remaining;
            bytesToDownload = 0;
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
    if (isShutdownRequested())
        return kFSClientAboutToClose;
    if (noNext)
        connector_.resetUpstreamList("downloadFilesetFiles");
    if (result == 0 || result == kFSFilesNotFoundOnServer || result == -5 || result == kFSDiskFull)
        return result;
    return kFSManifestNetworkError;
}

// ---- one exchange ----

int ServerConnection::_downloadFilesetFiles(quint32 revisionId, std::vector<ServerWorkItemNetwork>& items,
                                            const FileMap& files, quint64 totalBytes, quint64 bytesToDownload,
                                            RequestStatus& status, std::vector<ServerWorkItemNetwork>& crcFailed)
{
    status = requestBusy;
    // The running CRC of a resumed fork starts with the bytes already on disk.
    std::vector<quint32> runningCrc(items.size(), 0);
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].fileOffset > 0)
            runningCrc[i] = getCRC32FromFileAtPath(passivePathForFile(items[i]));
    }
    StatusServer* progress = statusServer();
    progress->setStatusText(QCoreApplication::translate("HX::ServerConnection", "Sending download request to server..."));
    progress->setCurrentProgressValue(0);
    progress->setProgressMaximum(static_cast<int>(items.size()));
    const QSharedPointer<FilesetContainer> revision = Catalog::instance()->inventoryFileset(revisionId);
    if (!revision) {
        LOG_WARN("[%1] revision %2 is not in the catalog", "_downloadFilesetFiles", revisionId);
        status = requestGiveUp;
        return -1;
    }

    DravikRequest header;
    header.requestCode = HX::dravik::DR_REQUEST_DOWNLOAD_ALL_FILESET_FILES;
    const quint64 user = static_cast<quint64>(userId_);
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
    ReplyDevice device = sendRequest(header, "_downloadFilesetFiles", payload);
    if (!device)
        return kFSManifestNetworkError;

    DravikReply reply(DravikReply::REPLY_VERSION_2);
    if (!readResponse(device.get(), reply) || reply.magic != HX::dravik::kMagic
        || reply.requestCode != HX::dravik::DR_REQUEST_DOWNLOAD_ALL_FILESET_FILES) {
        status = requestGiveUp;
        LOG_DEBUG("error validating return code from server");
        return -1;
    }
    const QString description = describe(*revision, false);
    switch (reply.result) {
    case 0:
        break;
    case -6:
        status = requestRetry;
        LOG_WARN("%1 not downloaded from server because that server/dravik has no disk space left", description);
        return 15;
    case -5:
        LOG_INFO("server is busy, ask again later for %1 files", description);
        return -5;
    case -1:
        status = requestGiveUp;
        LOG_INFO("fileID: %1 fork: %2 not found on server", reply.extra1, static_cast<char>(reply.replierPlatform));
        return kFSFilesNotFoundOnServer;
    default:
        status = requestRetry;
        LOG_INFO("server return error: %1", reply.result);
        return reply.result;
    }

    // Progress.
    const quint64 step = totalBytes / 5;
    quint64 done = totalBytes - std::min(bytesToDownload, totalBytes);
    quint64 stepCounter = (totalBytes > 4 && step > 0) ? done % step : 0;
    const QString textA = QCoreApplication::translate("HX::ServerConnection", "Downloading %1").arg(description);
    const QString textB = QCoreApplication::translate("HX::ServerConnection", "Downloading...");
    bool showB = true;
    LOG_INFO("Downloading %1", describe(*revision, true));
    if (totalBytes != 0)
        sendFilesetStatusImpl(kFSDownloading, revisionId, revision->version, static_cast<int>(done * 100 / totalBytes),
                              revision->associationId, false);
    progress->setStatusText(textA);
    progress->setProgressMaximum(static_cast<int>(totalBytes >> 20));
    double lastFraction = 0;

    std::vector<char> buffer(kChunk);
    auto* socket = qobject_cast<HX::SslSocket*>(device.get());
    // Every fork is made durable before the revision is reported downloaded, all of them in one
    // pass at the end rather than one wait per file; an early return flushes what is listed.
    HX::BatchedFlush durable;
    for (size_t i = 0; i < items.size(); ++i) {
        ServerWorkItemNetwork& item = items[i];
        LOG_DEBUG("about to download file ID:%1 fork:%2", item.fileNum, item.fork);
        const QString local = passivePathForFile(item);
        LOG_DEBUG("downloadFilesetFiles(). Download file: %1", local);
        QFile file(local);
        // A stale tail beyond the offset would end up inside the joined copy.
        if (!file.open(QIODevice::ReadWrite) || !file.resize(item.fileOffset) || !file.seek(item.fileOffset)) {
            LOG_WARN("Error %1 creating local datafile %2, deleting it", static_cast<int>(file.error()), local);
            file.close();
            QFile::remove(local);
            status = requestGiveUp;
            return -1;
        }
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                            | QFileDevice::ReadOther);
        HX::CRC32 crc;
        crc.crc = runningCrc[i];
        if (item.fileSize == 0)
            continue;
        LOG_DEBUG("downloading file %1 %2 to %3, expected bytes %4.", item.fileNum, item.fork, local,
                  item.fileSize - item.fileOffset);
        const QString shownName = files.count(item.fileNum) ? files.at(item.fileNum)->name : QString();
        qint64 unsubmitted = 0; // bytes written since the disk was last asked to write them out
        while (item.fileOffset < item.fileSize) {
            qint64 length = 0;
            bool received = true;
            bool written = true;
            int writeError = 0;
            if (socket) {
                // Straight from the socket into the file, the CRC summed beside the reads.
                length = std::min<qint64>(kSocketSlice, item.fileSize - item.fileOffset);
                const qint64 before = file.pos();
                errno = 0;
                const int copied = socket->readRawDataAndWriteToFile(file, length, &crc);
                writeError = errno;
                const qint64 got = file.pos() - before;
                if (copied != 0) {
                    written = file.error() == QFileDevice::NoError
                        && getFreeSpaceAtPath(QFileInfo(local).path()) >= static_cast<quint64>(kChunk);
                    received = !written; // a write that failed is not a transfer that broke
                    // What came before the break stays on disk and counts for the next try.
                    item.fileOffset += got;
                    length = 0;
                }
            } else {
                int chunk = static_cast<int>(std::min<qint64>(kChunk, item.fileSize - item.fileOffset));
                received = readResponse(device.get(), buffer.data(), chunk);
                if (received) {
                    crc.accumulateDataToCRC32(reinterpret_cast<const unsigned char*>(buffer.data()), chunk);
                    errno = 0;
                    written = file.write(buffer.data(), chunk) == chunk;
                    writeError = errno;
                    length = chunk;
                }
            }
            if (!received) {
                LOG_WARN("error recv'ing data in downloadFilesetFiles: %1", device->errorString());
                file.flush();
                ::fsync(file.handle());
                status = requestRetry;
                return 13;
            }
            if (!written) {
                // A disk that fills up mid-transfer is not worth another try.
                // A short write sets no error: the volume's free space tells.
                const bool full = file.error() == QFileDevice::ResourceError
                    || getFreeSpaceAtPath(QFileInfo(local).path()) < static_cast<quint64>(kChunk);
                logWriteFailure(file, local, full, writeError);
                file.close();
                QFile::remove(local);
                status = requestGiveUp;
                return full ? kFSDiskFull : -1;
            }
            item.fileOffset += length;
            // A large fork goes to the disk while the rest arrives, so the final flush waits
            // only for its tail.
            unsubmitted += length;
            if (unsubmitted >= kSocketSlice && item.fileOffset < item.fileSize && file.flush()) {
                durable.written(file.handle(), local, unsubmitted);
                unsubmitted = 0;
            }
            progress->setFileName(shownName);
            done += static_cast<quint64>(length);
            progress->setCurrentProgressValue(static_cast<int>(done >> 20));
            const double fraction = totalBytes ? double(done) / double(totalBytes) : 0.0;
            if (fraction - lastFraction > 0.01) {
                lastFraction = fraction;
                revision->setStatus(kFSDownloading, static_cast<float>(fraction));
            }
            stepCounter += static_cast<quint64>(length);
            if (step > 0 && stepCounter >= step) {
                sendFilesetStatusImpl(kFSDownloading, revisionId, revision->version,
                                      static_cast<int>(done * 100 / totalBytes), revision->associationId, false);
                stepCounter = totalBytes > 4 ? done % step : 0;
                progress->setStatusText(showB ? textB : textA);
                showB = !showB;
            }
        }
        errno = 0;
        const bool synced = file.flush();
        const int flushError = errno;
        if (synced)
            durable.add(file.handle(), local);
        file.close();
        if (!synced || file.error() != QFileDevice::NoError) {
            durable.remove(local);
            const bool full = file.error() == QFileDevice::ResourceError
                || getFreeSpaceAtPath(QFileInfo(local).path()) < static_cast<quint64>(kChunk);
            logWriteFailure(file, local, full, flushError);
            QFile::remove(local);
            status = requestGiveUp;
            return full ? kFSDiskFull : -1;
        }

        const auto listed = std::find_if(crcFailed.begin(), crcFailed.end(),
                                         [&](const ServerWorkItemNetwork& f) { return f.fileNum == item.fileNum; });
        if (listed != crcFailed.end()) {
            LOG_INFO("found %1 fork for fileID:%2 in crcFailedFileList, adding %3 fork to crcFailedFileList",
                     getForkMeaning(listed->fork), item.fileNum, getForkMeaning(item.fork));
            durable.remove(local);
            QFile::remove(local);
            crcFailed.push_back(item);
            continue;
        }
        quint32 expected = item.fileCRC;
        if (files.count(item.fileNum)) {
            const QSharedPointer<File>& described = files.at(item.fileNum);
            expected = item.fork == 'D' ? described->dataForkCRC : described->resourceForkCRC;
        }
        if (item.fileCRC != 0 && expected != crc.crc) {
            LOG_INFO("error with %1 fork crc validation on fileID:%2, crc in fileset: %3, crc on disk: %4",
                     getForkMeaning(item.fork), item.fileNum, expected, crc.crc);
            durable.remove(local);
            QFile::remove(local);
            crcFailed.push_back(item);
            continue;
        }
        if (item.fork == 'R') {
            const QString passive = PathTool::getPassivePathForFile(item.fileNum);
            HX::ResourceFork::removeFork(passive);
            HX::ResourceFork fork(passive);
            QFile temporary(local);
            if (!fork.open(QIODevice::WriteOnly | QIODevice::Truncate) || !temporary.open(QIODevice::ReadOnly)) {
                LOG_WARN("Error opening resource fork for file at: %1", passive);
                status = requestGiveUp;
                return -1;
            }
            bool copied = true;
            while (copied && !temporary.atEnd()) {
                const qint64 n = temporary.read(buffer.data(), kChunk);
                copied = n >= 0 && fork.write(buffer.data(), n) == n;
            }
            copied = copied && fork.flush();
            fork.close();
            temporary.close();
            durable.remove(local);
            if (!copied) {
                LOG_WARN("Error opening resource fork for file at: %1", passive);
                HX::ResourceFork::removeFork(passive);
                status = requestGiveUp;
                return -1;
            }
            durable.add(-1, HX::ResourceFork::resourceForkPathForFile(passive));
            QFile::remove(local);
        }
        LOG_DEBUG("finished downloading file: %1", item.fileNum);
    }

    if (!crcFailed.empty()) {
        status = requestRetry;
        return kCrcCheckFailed;
    }
    QString notFlushed;
    if (!durable.flush(&notFlushed)) {
        const int error = errno;
        LOG_WARN("Error %1 writing local datafile %2: %3", error, notFlushed, qt_error_string(error));
        const bool full = error == ENOSPC || error == EDQUOT
            || getFreeSpaceAtPath(QFileInfo(notFlushed).path()) < static_cast<quint64>(kChunk);
        QFile::remove(notFlushed);
        status = requestGiveUp;
        return full ? kFSDiskFull : -1;
    }
    const FilesetStatusValue final = revision->isActive() ? kFSActive : kFSDownloaded;
    sendFilesetStatusImpl(final, revisionId, revision->version, 0, revision->associationId, false);
    revision->setStatus(final, 0);
    LOG_INFO("finished downloadFileset files for %1", description);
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
