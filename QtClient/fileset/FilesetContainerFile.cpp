// Reading a revision's container file into its properties, files and folders, and fetching the
// file when it is missing.
#include "QtClient/fileset/FilesetContainer.h"

#include "QtClient/server/DownloadManager.h"
#include "QtClient/server/DownloadStop.h"
#include "QtClient/server/FileDownload.h"
#include "QtClient/server/FilesetSyncProcessor.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/status/StatusServer.h"

#include "core/fileset/FilesetContainerReader.h"
#include "core/fileset/ZstdExtractor.h"
#include "core/foundation/FileSystem.h"
#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/FilesetPropertyValues.h"
#include "core/foundation/FilesetStatusValue.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/TextHelpers.h"
#include "core/foundation/records/HXFilesetContainerFileRecord.h"
#include "core/foundation/records/HXFilesetContainerFolderRecord.h"
#include "core/foundation/records/HXFilesetContainerHeader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace HX {
namespace {

const QString kPlaceholderName = QStringLiteral(".hxplaceholder");
// The same bound as the walk that builds target paths: folders naming each other as parent
// must not keep the propagation going.
constexpr int kMaxPlaceholderParents = 201;
constexpr int kCouldNotObtainNow = 13;

std::mutex s_fetcherMutex;
FilesetContainer::ContainerFetcher s_fetcher;
FilesetSyncProcessor* s_httpsSync = nullptr;
// Queued answers of the HTTPS storage per revision ID.
std::map<uint, int> s_queuedCounts;
constexpr int kQueuedAnswersBeforeFallback = 3;

// At most `length` bytes from the file's position; never more than the file still holds, so a
// lying length costs no memory.
QByteArray readCapped(QFile& file, quint64 length)
{
    const qint64 left = qMax<qint64>(file.size() - file.pos(), 0);
    return file.read(qint64(qMin<quint64>(length, quint64(left))));
}

QString readName(QFile& file, quint32 length)
{
    const QByteArray bytes = readCapped(file, length);
    const qsizetype units = bytes.size() / 2;
    return removeIllegalCharsFromName(fromUTF16BE(reinterpret_cast<const char16_t*>(bytes.constData()), int(units)));
}

QString trProcessing()
{
    return QCoreApplication::translate("HX::FilesetContainer", "Processing %1");
}

} // namespace

void FilesetContainer::setContainerFetcher(ContainerFetcher fetcher)
{
    std::lock_guard<std::mutex> lock(s_fetcherMutex);
    s_fetcher = std::move(fetcher);
}

void FilesetContainer::setHttpsSyncProcessor(FilesetSyncProcessor* processor)
{
    std::lock_guard<std::mutex> lock(s_fetcherMutex);
    s_httpsSync = processor;
    s_queuedCounts.clear();
}

bool FilesetContainer::processFilesetProperties(QFile& file, qint64 size)
{
    const QByteArray bytes = readCapped(file, quint64(qMax<qint64>(size, 0)));
    if (bytes.size() != size)
        return false;
    filesetProperties = PListDocument(bytes);
    patchInstaller = fileset_properties::truthValue(filesetProperties, isPatchInstaller);
    return true;
}

namespace {

// The header, checked against the revision the container stands for; false after its FATAL lines.
bool readHeader(QFile& file, const FilesetContainer& container, const QString& description,
                HXFilesetContainerHeader& header)
{
    char raw[HXFilesetContainerHeader::kSize];
    const qint64 headerRead = file.read(raw, sizeof raw);
    if (headerRead != qint64(sizeof raw)) {
        LOG_FATAL("Wrong Fileset Container, %1, version:%2 header size read!", description, container.version);
        LOG_FATAL("expected: %1 read: %2", int(sizeof raw), qMax<qint64>(headerRead, 0));
        return false;
    }
    std::memcpy(static_cast<void*>(&header), raw, sizeof raw);
    ntoh_HXFilesetContainerHeader(header);
    if (header.revisionId != container.revisionId) {
        LOG_FATAL("Wrong Fileset Container RevisionID downloaded!");
        LOG_FATAL("expected: %1 downloaded: %2", container.revisionId, header.revisionId);
        return false;
    }
    if (header.revisionVersion != container.version) {
        LOG_FATAL("Wrong Fileset Container version downloaded: %1", description);
        LOG_FATAL("expected: %1 downloaded: %2", container.version, header.revisionVersion);
        return false;
    }
    return true;
}

// A failed seek is logged; the records are then read from where the file stands.
void seekToFirstFileRecord(QFile& file, const HXFilesetContainerHeader& header, const QString& path)
{
    if (file.seek(header.firstFileRecordOffset))
        return;
    if (file.errorString().isEmpty())
        LOG_INFO("Unknown error seeking fileset ID %1, revision ID %2 (%3)", header.filesetId, header.revisionId, path);
    else
        LOG_INFO("Error seeking in fileset ID %1, revision ID %2 - %3 (%4)", header.filesetId, header.revisionId,
                 file.errorString(), path);
}

// The file records into the container's files; a placeholder is no file, it only marks its
// folder (when it is not self-healing). False at the first damaged record.
bool readFileRecords(QFile& file, FilesetContainer& container, quint32 count, StatusServer& status,
                     QSet<uint>& placeholderFolders)
{
    for (quint32 i = 0; i < count; ++i) {
        status.stepCurrentProgressValue();
        const qint64 start = file.pos();
        char bytes[HXFilesetContainerFileRecord::kFixedSize];
        if (file.read(bytes, sizeof bytes) != qint64(sizeof bytes) || std::memcmp(bytes, "HXfs", 4) != 0)
            return false;
        HXFilesetContainerFileRecord record;
        std::memcpy(static_cast<void*>(&record), bytes, sizeof bytes);
        ntoh_HXFilesetContainerFileRecord(record);
        // A length below the fixed part would put the next record inside this one, and a
        // length of 0 would read the same record again for every count of the header.
        if (record.recordSize < HXFilesetContainerFileRecord::kFixedSize)
            return false;
        const QString name = readName(file, record.nameLength);
        const QByteArray descriptor = readCapped(file, record.securityDescriptorLength);
        if (name == kPlaceholderName) {
            const bool notSelfHealing = (record.itemFlags & 0x7) != 0;
            LOG_TRACE("There is a .hxplaceholderfile (fileId = %1, folderId = %2) - %3", record.fileId,
                      record.folderId,
                      notSelfHealing ? "not selfHealing, set flag for the folder" : "selfHealing, so don't care");
            if (notSelfHealing)
                placeholderFolders.insert(record.folderId);
        } else {
            accessRecord access = record.accessRecord;
            container.files.emplace(record.fileId,
                                    QSharedPointer<File>::create(container.revisionId, record.fileId, record.folderId,
                                                                 name, record.fileType, record.creator,
                                                                 record.creationTime, record.modificationTime,
                                                                 qint64(record.dataForkSize),
                                                                 qint64(record.resourceForkSize), record.dataForkCrc,
                                                                 record.resourceForkCrc, record.bsdFlags, access,
                                                                 record.itemFlags, descriptor));
        }
        file.seek(start + qint64(record.recordSize));
    }
    return true;
}

// A folder holding a placeholder passes the flag up to every parent already read.
void flagPlaceholderParents(FilesetContainer::FolderMap& folders, uint parentId)
{
    LOG_TRACE("Current folder contains .hxplaceholder, propagate the flag to each parent directory");
    for (int flagged = 0; flagged < kMaxPlaceholderParents; ++flagged) {
        const auto parent = folders.find(parentId);
        if (parent == folders.end())
            break;
        parent->second->placeholder = true;
        parentId = parent->second->parentFolderID;
    }
}

// The folder records into the container's folders. False at the first damaged record.
bool readFolderRecords(QFile& file, FilesetContainer& container, quint32 count, StatusServer& status,
                       const QSet<uint>& placeholderFolders)
{
    for (quint32 i = 0; i < count; ++i) {
        status.stepCurrentProgressValue();
        const qint64 start = file.pos();
        char bytes[HXFilesetContainerFolderRecord::kFixedSize];
        if (file.read(bytes, sizeof bytes) != qint64(sizeof bytes) || std::memcmp(bytes, "HXfs", 4) != 0)
            return false;
        HXFilesetContainerFolderRecord record;
        std::memcpy(static_cast<void*>(&record), bytes, sizeof bytes);
        ntoh_HXFilesetContainerFolderRecord(record);
        if (record.recordSize < HXFilesetContainerFolderRecord::kFixedSize)
            return false;
        const QString name = readName(file, record.nameLength);
        const QByteArray descriptor = readCapped(file, record.securityDescriptorLength);
        const bool placeholder = placeholderFolders.contains(record.folderId);
        auto folder = QSharedPointer<Folder>::create(record.folderId, record.parentFolderId, name,
                                                     record.creationTime, record.modificationTime, record.bsdFlags,
                                                     record.accessRecord, record.itemFlags, descriptor, placeholder);
        if (placeholder)
            flagPlaceholderParents(container.folders, record.parentFolderId);
        container.folders[record.folderId] = folder;
        file.seek(start + qint64(record.recordSize));
    }
    return true;
}

// Deletes a container whose records cannot be read, and what was read of it (step 1: the files,
// step 2: the folders).
int discardDamaged(QFile& file, FilesetContainer& container, const QString& path, int step)
{
    file.close();
    QFile::remove(path);
    LOG_FATAL("(Step %1) Damaged Fileset Container!  The container will be deleted.  (Fileset ID: %2, path: %3)",
              step, container.filesetId, path);
    container.files.clear();
    container.folders.clear();
    if (step == 1) {
        container.filePaths.clear();
        container.folderPaths.clear();
    }
    return -1;
}

} // namespace

int FilesetContainer::processFilesetContainer()
{
    if (containerProcessed)
        return 0;
    const QString description = getNameOrIdOrBoth(true);
    LOG_TRACE("Start processing Fileset Container %1", description);
    StatusServer* status = StatusServer::instance();
    const QString previousText = status->getCurrentStatusText();
    status->setStatusText(trProcessing().arg(description));

    const QString path = containerPath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A container whose download the stop cut short is no failure anyone must act on.
        if (isShutdownRequested() && !QFileInfo::exists(path))
            LOG_INFO("Fileset container %1 is not there as the daemon stops (%2)", description, path);
        else
            LOG_FATAL("Cannot open fileset container for reading: %1  (%2)", file.errorString(), path);
        return -1;
    }
    HXFilesetContainerHeader header;
    if (!readHeader(file, *this, description, header)) {
        file.close();
        QFile::remove(path);
        return -1;
    }
    LOG_INFO("Fileset Container ID %1, revision ID %2 has version %3. It contains %4 files and %5 folders",
             header.filesetId, header.revisionId, header.revisionVersion, header.fileCount, header.folderCount);
    status->setCurrentProgressValue(0);
    status->setProgressMaximum(int(qMin<quint64>(quint64(header.fileCount) + header.folderCount, INT_MAX)));

    if (header.propertiesLength != 0)
        processFilesetProperties(file, qint64(header.propertiesLength));
    seekToFirstFileRecord(file, header, path);
    QSet<uint> placeholderFolders;
    if (!readFileRecords(file, *this, header.fileCount, *status, placeholderFolders))
        return discardDamaged(file, *this, path, 1);
    if (!readFolderRecords(file, *this, header.folderCount, *status, placeholderFolders))
        return discardDamaged(file, *this, path, 2);

    file.close();
    containerProcessed = true;
    LOG_DEBUG("Prepare data structures for %1 folders", header.folderCount);
    status->setProgressMaximum(0);
    status->setCurrentProgressValue(0);
    status->setStatusText(previousText);

    buildPathsForAllFilesAndFolders();
    LOG_INFO("Done processing Container %1", description);
    name = FilesetPropertyTools::getFilesetName(filesetProperties);
    return 0;
}

int FilesetContainer::ensurePresentFilesetContainer()
{
    if (QFileInfo::exists(containerPath()))
        return 0;
    LOG_WARN("fileset container for %1, version %2 is missing, attempting to redownload...", getNameOrIdOrBoth(true),
             version);
    return downloadFilesetContainer();
}

int FilesetContainer::downloadFilesetContainer()
{
    static const char* const kOperation = "downloadFilesetContainer";
    const QString path = containerPath();
    if (QFileInfo::exists(path)) {
        LOG_TRACE("[%1] Found local Fileset on disk: %2", kOperation, path);
        return 0;
    }

    FilesetSyncProcessor* https = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_fetcherMutex);
        https = s_httpsSync;
    }
    if (https != nullptr) {
        const std::optional<int> result = downloadFilesetContainerViaHttps(*https);
        if (result)
            return *result;
    }

    const QString temporary = path + QStringLiteral(".tmp");
    {
        QFile file(temporary);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            LOG_FATAL("Unable to open file for writing: %1   [Path name attempted: %2]", file.errorString(), temporary);
            return int(file.error());
        }
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                            | QFileDevice::ReadOther);
    }

    ContainerFetcher fetch;
    {
        std::lock_guard<std::mutex> lock(s_fetcherMutex);
        fetch = s_fetcher;
    }
    const int result = fetch ? fetch(revisionId, version, 'F', temporary) : kCouldNotObtainNow;
    if (cutByStop(result)) {
        // Cut short by the stop, not failed: the action runs again at the next start.
        QFile::remove(temporary);
        LOG_INFO("[%1] The download of the fs container for %2 (version %3) was cut short by the stop", kOperation,
                 getNameOrIdOrBoth(true), version);
        return kFSClientAboutToClose;
    }
    if (result != 0) {
        QFile::remove(temporary);
        LOG_FATAL("[%1] Unable to download fs container for %2 (version %3).  Error code: %4 (%5)", kOperation,
                  getNameOrIdOrBoth(true), version, result, client::FileDownload::Result(result));
        return kCouldNotObtainNow;
    }
    LOG_TRACE("[%1] Successfully downloaded content to temporary file, moving into place.  (%2)", kOperation,
              temporary);
    // A container that is not in place has not been obtained: report it as such, so the
    // caller tries again, rather than parse a file that is not there.
    if (!FileSystem::moveFileAndOverwrite(temporary, path)) {
        QFile::remove(temporary);
        LOG_FATAL("[%1] Unable to move the downloaded container into place: %2", kOperation, path);
        return kCouldNotObtainNow;
    }
    return 0;
}

std::optional<int> FilesetContainer::downloadFilesetContainerViaHttps(FilesetSyncProcessor& https)
{
    static const char* const kOperation = "downloadFilesetContainer";
    try {
        gpb_https_filesets::RevisionMetadataRequestItem item;
        item.set_revision_id(revisionId);
        item.set_version(version);
        const gpb_https_filesets::RevisionMetadata metadata = https.fetchMetadata(std::move(item));
        if (metadata.status() == gpb_https_filesets::Queued) {
            int taken = 0;
            {
                std::lock_guard<std::mutex> lock(s_fetcherMutex);
                taken = s_queuedCounts[revisionId]++;
            }
            if (taken < kQueuedAnswersBeforeFallback) {
                LOG_INFO("[%1] The fileset metadata is not available yet via HTTP for revision %2, trying later",
                         kOperation, revisionId);
                return kCouldNotObtainNow;
            }
            LOG_INFO("[%1] Failed to fetch fileset metadata for HTTP download for revision %2, falling back to the old way",
                     kOperation, revisionId);
            return std::nullopt;
        }
        if (metadata.status() != gpb_https_filesets::Success)
            return std::nullopt;

        const QDir folder = FilesetSyncProcessor::tempDataFolder();
        folder.mkpath(QStringLiteral("."));
        QTemporaryFile compressed(folder.filePath(QStringLiteral("container-XXXXXX")));
        if (!compressed.open())
            throw std::runtime_error("Unable to create a temporary file: " + compressed.errorString().toStdString());
        // Shared with the download manager, which writes into the open file; the file stays ours.
        std::shared_ptr<QFile> target(&compressed, [](QFile*) {});
        const QUrl url(QString::fromStdString(metadata.fileset_container_url()));
        DownloadManager().downloadUrl({url, target, std::chrono::seconds(10), 10, DownloadRange()}, true);
        {
            std::lock_guard<std::mutex> lock(s_fetcherMutex);
            s_queuedCounts.erase(revisionId);
        }
        compressed.close();
        // Unpacked beside the container and moved into place whole: a container cut off by a
        // crash would otherwise be taken for the revision's.
        const QString unpacked = containerPath() + QStringLiteral(".tmp");
        ZstdExtractor extractor(QFile::encodeName(compressed.fileName()).toStdString());
        extractor.extractEverything(QFile::encodeName(unpacked).toStdString());
        if (!FileSystem::moveFileAndOverwrite(unpacked, containerPath())) {
            QFile::remove(unpacked);
            throw std::runtime_error("Unable to move the container into place: " + containerPath().toStdString());
        }
        LOG_INFO("[%1] Successfully downloaded fileset container %2 via HTTP from CDN, moving it to the right location",
                 kOperation, compressed.fileName());
        return 0;
    } catch (const std::exception& e) {
        if (isShutdownRequested()) {
            LOG_INFO("[%1] The HTTP download of the fileset container for revision %2 was cut short by the stop",
                     kOperation, revisionId);
            return kFSClientAboutToClose;
        }
        LOG_INFO("[%1] Failed to download fileset container via HTTP for filesetId %2, falling back to the old way. (%3)",
                 kOperation, revisionId, QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

} // namespace HX
