// Imaging mode: the imaging manifest names, per device the appliance images, the filesets to
// serve and the device's identification. The catalog plans their download and activation into
// the local data folder, removes what the manifest no longer names, and keeps the device
// records for the work-list pass.
#include "QtClient/catalog/Catalog.h"
#include "QtClient/catalog/CatalogState.h"

#include "QtClient/fileset/File.h"
#include "QtClient/status/StatusTexts.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/server/ServerConnection.h"
#include "QtClient/status/StatusServer.h"

#include "core/foundation/FileSystem.h"
#include "core/foundation/Logger.h"
#include "core/foundation/records/HXUserManifestFilesetRecord.h"
#include "core/foundation/records/HXUserManifestHeader.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <map>

namespace HX {

namespace {

// The image entries the appliance serves itself ("@"); never planned.
constexpr uint kApplianceImageA = 198;
constexpr uint kApplianceImageB = 199;

} // namespace

bool Catalog::downloadImagingManifestFile()
{
    if (fileState().userID == ucgid_t(0)) {
        setConnected(false);
        return false;
    }
    StatusServer::instance()->setStatusText(
        QCoreApplication::translate("HX::Catalog", "Downloading Imaging Manifest"));
    const QString path = PathTool::imagingManifestPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (_serverConnection->downloadManifestFileDirectlyFromServer(path, fileState().userID, 'I', 0) != 0) {
        setConnected(false);
        return false;
    }
    return true;
}

bool Catalog::processImagingManifestPath(std::unordered_set<uint>& processed, const QString& path, int* modelNumber)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LOG_FATAL("Cannot open manifest file for reading: %1", path);
        return false;
    }
    imagingState().imagingFilesetsByDevice.clear();
    imagingState().imagingClients.clear();
    QDataStream in(&file);
    in.setByteOrder(QDataStream::BigEndian);
    qint32 model = 0;
    in >> model;
    if (modelNumber)
        *modelNumber = model;
    auto invalid = [&] {
        LOG_INFO("Invalid Imaging Manifest file found (%1)", path);
        StatusServer::instance()->setStatusText(QCoreApplication::translate("HX::Catalog", "Running"));
        return false;
    };
    while (in.status() == QDataStream::Ok && !in.atEnd()) {
        QByteArray block;
        in >> block;
        QDataStream records(block);
        records.setByteOrder(QDataStream::BigEndian);
        HXUserManifestHeader header;
        records >> header;
        if (in.status() != QDataStream::Ok || records.status() != QDataStream::Ok
            || header.magic != HXUserManifestHeader::kImagingMagic
            || header.magic2 != HXUserManifestHeader::kImagingMagic)
            return invalid();
        const ucgid_t device = header.userId();
        for (quint32 i = 0; i < header.filesetCount; ++i) {
            HXUserManifestFilesetRecord record;
            records >> record;
            QByteArray nameBytes(static_cast<qsizetype>(record.filesetNameLength), '\0');
            if (records.status() != QDataStream::Ok
                || records.readRawData(nameBytes.data(), static_cast<int>(nameBytes.size())) != nameBytes.size())
                return invalid();
            const QString name = QStringDecoder(QStringConverter::Utf16BE)(nameBytes);
            imagingState().imagingFilesetsByDevice.insert(device, record.revisionId);
            if (!processed.insert(record.revisionId).second || record.revisionId == kApplianceImageA
                || record.revisionId == kApplianceImageB)
                continue;
            const bool critical = record.criticalLevel != 0;
            auto queue = [&](std::int64_t time, ActionType type) {
                addActionToWorklist(time, QByteArray(), type, record.revisionId, record.revisionVersion,
                                    record.filesetId, critical, name, QString(), {}, 0, 0, true, 0);
            };
            if (const auto held = _inventory.value(record.revisionId)) {
                if (held->version != record.revisionVersion)
                    queue(0, ActionType::updateFileset);
            } else {
                queue(0, ActionType::checkRequirements);
                queue(record.downloadTime, ActionType::downloadFiles);
                queue(record.activationTime, ActionType::activateFiles);
            }
        }
        ImagingClientInfo info;
        info.clientID = device;
        in >> info.clientName >> info.serialNumber >> info.macAddresses >> info.locked;
        if (in.status() != QDataStream::Ok)
            return invalid();
        imagingState().imagingClients.insert(device, info);
    }
    return in.status() == QDataStream::Ok;
}

bool Catalog::processImagingManifestFiles(const QList<QString>& paths)
{
    std::unordered_set<uint> processed;
    int modelNumber = 0;
    bool namedLikeOne = false;
    bool isDownloadPath = false;
    for (const QString& path : paths) {
        namedLikeOne = namedLikeOne || path.contains(QLatin1String("imagingManifest")) || path.contains(QLatin1String("HXIM"));
        isDownloadPath = isDownloadPath || path == PathTool::imagingManifestPath();
        if (!processImagingManifestPath(processed, path, &modelNumber))
            return false;
    }
    const bool newModel = namedLikeOne && isDownloadPath;

    for (auto it = _inventory.cbegin(); it != _inventory.cend(); ++it) {
        if (processed.count(it.key()))
            continue;
        const auto& held = it.value();
        addActionToWorklist(0, QByteArray(), ActionType::deleteFiles, it.key(), 0, held->filesetId, held->isCritical(),
                            held->name, held->revisionName, {}, 0, 0, true, 0);
    }
    std::map<uint, std::shared_ptr<ActionContainer>> deletions;
    const auto snapshot = workList().worklist;
    for (const auto& action : snapshot) {
        switch (action->type) {
        case ActionType::downloadFiles:
        case ActionType::activateFiles:
        case ActionType::updateFileset:
        case ActionType::updateFilesetDependencies:
            break;
        default:
            continue;
        }
        if (processed.count(action->filesetRevisionID))
            continue;
        removeActionFromWorklist(action);
        if (!deletions.count(action->filesetRevisionID))
            deletions[action->filesetRevisionID] = std::make_shared<ActionContainer>(
                0, ActionType::deleteFiles, action->filesetRevisionID, action->version, action->filesetID,
                action->name, action->revisionName, QList<ActionDependency>(), true, 0, 0, 0, QByteArray());
    }
    for (const auto& [revision, action] : deletions)
        _addActionToWorklist(action);
    sortWorklist();
    saveCatalog();

    if (newModel) {
        fileState().modelNumber = modelNumber;
        Q_EMIT newModelNumber(static_cast<uint>(fileState().modelNumber));
        FileSystem::moveFileAndOverwrite(
            PathTool::imagingManifestPath(),
            PathTool::existingImagingManifestPathForModelNumber(static_cast<quint32>(fileState().modelNumber)));
    }
    StatusServer::instance()->setStatusText(StatusTexts::running());
    if (fileState().modelNumber >= 3) {
        const uint older = static_cast<uint>(fileState().modelNumber - 2);
        deleteObsoleteUserManifests(older);
        // The stored imaging manifests of older models go the same way; kept, they would
        // pile up with every model.
        for (uint n = older; n >= 1; --n)
            FileSystem::deleteFileAtPath(PathTool::existingImagingManifestPathForModelNumber(n));
    }
    return true;
}

void Catalog::recordImagingPath(const QSharedPointer<FilesetContainer>& revision)
{
    for (const auto& [id, file] : revision->files) {
        QStringList sections = file->targetPath.split(QLatin1Char('/'));
        if (revision->isWindowsDriverFileset())
            sections = sections.mid(0, 4);
        else if (!sections.isEmpty())
            sections.removeLast();
        imagingState().imagingPaths.insert(revision->revisionId, sections.join(QLatin1Char('/')));
    }
}

} // namespace HX
