// The catalog file "theCatalog" and the values the catalog keeps in its settings store.
#include "QtClient/catalog/Catalog.h"
#include "QtClient/catalog/CatalogState.h"
#include "QtClient/catalog/CatalogFileRecords.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/status/StatusServer.h"

#include "core/foundation/FileSystem.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/foundation/SafeFile.h"
#include "core/foundation/Utilities.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace HX {

namespace {

uint revisionKey(const QString& text)
{
    bool ok = false;
    const uint value = text.toUInt(&ok, 10);
    return ok ? value : 0;
}

template <typename Record>
bool writeRecord(QIODevice& device, const Record& record)
{
    return device.write(reinterpret_cast<const char*>(&record), sizeof(Record)) == qint64(sizeof(Record));
}

template <typename Record>
qint64 readRecord(QIODevice& device, Record& record)
{
    return device.read(reinterpret_cast<char*>(&record), sizeof(Record));
}

} // namespace

void Catalog::saveInventoryToCatalog(QIODevice& file, const Inventory& inventory)
{
    for (auto it = inventory.cbegin(); it != inventory.cend(); ++it) {
        const FilesetContainer& revision = *it.value();
        hxInventoryRecord record;
        record.revisionID = it.key();
        record.version = revision.version;
        record.active = revision.isActive() ? 1 : 0;
        record.status = revision.status;
        record.statusTime = static_cast<std::uint32_t>(revision.statusTime);
        record.rebootDeadline = static_cast<std::uint32_t>(revision.rebootDeadline);
        record.filesetID = revision.filesetId;
        hton_HXInventoryRecord(record);
        // A short write shows in the size the caller checks before committing.
        file.write(reinterpret_cast<const char*>(&record), sizeof(record));
    }
}

bool Catalog::saveCatalog() const
{
    const QString path = QDir::toNativeSeparators(PathTool::catalogFilePath());
    QByteArray bytes;
    QBuffer file(&bytes);
    if (!file.open(QIODevice::WriteOnly)) {
        LOG_FATAL("Error opening theCatalog for writing.");
        return false;
    }
    QDataStream stream(&file);
    hxCatalogFileHeader header;
    header.modelNumber = fileState().modelNumber;
    fileState().userID.to_2_uint32(header.userIdLow, header.userIdHigh);
    header.reservedHeaderWord = fileState().reservedHeaderWord;
    header.inventoryCount = static_cast<std::uint32_t>(_inventory.size());
    header.worklistCount = static_cast<std::uint32_t>(workList().worklist.size());
    header.deferredCount = static_cast<std::uint32_t>(_deferredInventory.size());
    header.failedRequirementCount = static_cast<std::uint32_t>(_filesetsWithRequirementFailure.size());
    stream << header;
    if (stream.status() != QDataStream::Ok)
        return false;

    saveInventoryToCatalog(file, _inventory);
    LOG_DEBUG("Saved %1 inventory records to the disk Catalog", static_cast<long long>(_inventory.size()));
    saveInventoryToCatalog(file, _deferredInventory);
    LOG_DEBUG("Saved %1 deferred inventory records to the disk Catalog",
              static_cast<long long>(_deferredInventory.size()));

    for (const auto& action : workList().worklist) {
        hxWorklistRecord record;
        record.time = static_cast<std::uint32_t>(action->time);
        record.filesetRevisionID = action->filesetRevisionID;
        record.version = action->version;
        record.type = static_cast<std::uint16_t>(action->type);
        record.rebootDeadline = static_cast<std::uint32_t>(action->rebootDeadline);
        record.dependencyCount = static_cast<std::uint32_t>(action->dependencies.size());
        record.filesetID = action->filesetID;
        record.timeslotLength = static_cast<std::uint32_t>(action->allowedTimeslot.size());
        record.associationID = action->associationID;
        hton_HXWorklistRecord(record);
        if (!writeRecord(file, record))
            return false;
        for (ActionDependency dependency : action->dependencies) {
            hton_HXActionDependency(dependency);
            if (!writeRecord(file, dependency))
                return false;
        }
        if (!action->allowedTimeslot.isEmpty()
            && file.write(action->allowedTimeslot) != action->allowedTimeslot.size())
            return false;
    }

    stream << imagingState().imagingPaths;
    stream << static_cast<quint32>(manifestPlan().SUFilesets.size());
    for (uint id : manifestPlan().SUFilesets)
        stream << static_cast<quint32>(id);
    saveInventoryToCatalog(file, _filesetsWithRequirementFailure);
    LOG_DEBUG("Saved %1 filesets with failed requirements to the disk Catalog",
              static_cast<long long>(_filesetsWithRequirementFailure.size()));
    file.close();

    QString error;
    if (stream.status() != QDataStream::Ok || !SafeFile::write(path, bytes, 0644, &error)) {
        LOG_FATAL("Failed to commit theCatalog file.");
        if (!error.isEmpty())
            LOG_INFO("[%1] %2", "saveCatalog", error);
        return false;
    }
    LOG_DEBUG("Saved the catalog (model number: %1).", fileState().modelNumber);
    saveInfoAboutFilesetsInstalledViaKiosk();
    saveScriptStatus();
    // Saved with the file rather than only at exit, so a crash loses no reinstall count.
    saveReinstallCounters();
    saveDependentRevisions();
    syncSettings();
    return true;
}

Catalog::Inventory Catalog::readInventoryFromCatalog(QIODevice& file, qint64& bytesRead, quint32 count)
{
    Inventory inventory;
    for (quint32 i = 0; i < count; ++i) {
        hxInventoryRecord record;
        bytesRead = readRecord(file, record);
        ntoh_HXInventoryRecord(record);
        if (bytesRead != qint64(sizeof(record)) || record.magic != kInventoryRecordMagic
            || record.magic2 != kInventoryRecordMagic)
            throw std::invalid_argument(qstr("Invalid fileset entry when reading catalog file: %1",
                                             QDir::toNativeSeparators(PathTool::catalogFilePath()))
                                            .toStdString());
        if (inventory.contains(record.revisionID))
            continue;
        auto revision = QSharedPointer<FilesetContainer>::create(this, record.revisionID, record.version,
                                                                 record.filesetID, QString(), QString(),
                                                                 static_cast<FilesetStatusValue>(record.status),
                                                                 static_cast<long>(record.statusTime));
        revision->rebootDeadline = record.rebootDeadline;
        revision->filesActive = record.active != 0 ? true : revision->isActive();
        inventory.insert(record.revisionID, revision);
    }
    return inventory;
}

bool Catalog::readSavedCatalog()
{
    // Asked before the path, which would make the data root: reading makes nothing.
    const QString dataRoot = HXSingleton<PrefManager>::instance()->dataRootPath;
    if (!QFileInfo(dataRoot).isDir()) {
        LOG_INFO("cannot find the catalog file: %1",
                 QDir::toNativeSeparators(QDir(dataRoot).absoluteFilePath(QStringLiteral("theCatalog"))));
        return false;
    }
    const QString path = QDir::toNativeSeparators(PathTool::catalogFilePath());
    QByteArray bytes;
    QString error;
    const SafeFile::ReadStatus status = SafeFile::read(path, bytes, &error);
    if (status != SafeFile::ReadStatus::Ok) {
        LOG_INFO("cannot find the catalog file: %1", path);
        // A file that is there but cannot be read is kept, not replaced by the next save.
        if (status == SafeFile::ReadStatus::Unreadable) {
            fileState().catalogReadError = error;
            if (!ReadOnlyCatalogFile::active())
                SafeFile::keepAside(path);
        }
        return false;
    }
    if (readCatalogFrom(bytes, path))
        return true;
    fileState().catalogReadError = QStringLiteral("%1 is not a valid catalog").arg(path);
    if (!ReadOnlyCatalogFile::active())
        SafeFile::keepAside(path);
    return false;
}

namespace {
bool s_readOnlyCatalogFile = false;
} // namespace

Catalog::ReadOnlyCatalogFile::ReadOnlyCatalogFile()
    : m_previous(s_readOnlyCatalogFile)
{
    s_readOnlyCatalogFile = true;
}

Catalog::ReadOnlyCatalogFile::~ReadOnlyCatalogFile()
{
    s_readOnlyCatalogFile = m_previous;
}

bool Catalog::ReadOnlyCatalogFile::active()
{
    return s_readOnlyCatalogFile;
}

namespace {

bool readHeader(QIODevice& file, hxCatalogFileHeader& header)
{
    if (readRecord(file, header) != qint64(sizeof(header)))
        return false;
    ntoh_HXCatalogFileHeader(header);
    return header.magic == kCatalogHeaderMagic && header.magic2 == kCatalogHeaderMagic;
}

bool readDependencies(QIODevice& file, quint32 count, const QString& path, QList<ActionDependency>& dependencies)
{
    for (quint32 d = 0; d < count; ++d) {
        char raw[12];
        if (file.read(raw, 12) != 12) {
            LOG_INFO("Invalid action dependency list in the worklist when reading catalog file %1", path);
            return false;
        }
        ActionDependency dependency;
        std::memcpy(&dependency, raw, 12);
        ntoh_HXActionDependency(dependency);
        // An earlier format stored 8 bytes per dependency: the last four bytes are then
        // the magic of the next record.
        if (std::memcmp(raw, "HXAL", 4) != 0 && std::memcmp(raw + 8, "HXAL", 4) == 0) {
            dependency.filesetID = dependency.filesetRevisionID;
            file.seek(file.pos() - 4);
        }
        dependencies.append(dependency);
    }
    return true;
}

bool readTimeslot(QIODevice& file, quint32 length, const QString& path, QByteArray& timeslot)
{
    if (length == 0)
        return true;
    if (quint64(length) > quint64(file.bytesAvailable())) {
        LOG_INFO("Invalid action allowed timeslots string in the worklist when reading catalog file %1", path);
        return false;
    }
    timeslot = file.read(length);
    return true;
}

bool readWorklist(QIODevice& file, quint32 count, const QString& path,
                  QList<std::shared_ptr<ActionContainer>>& worklist)
{
    for (quint32 i = 0; i < count; ++i) {
        hxWorklistRecord record;
        const qint64 got = readRecord(file, record);
        ntoh_HXWorklistRecord(record);
        if (got != qint64(sizeof(record)) || record.magic != kWorklistRecordMagic
            || record.magic2 != kWorklistRecordMagic) {
            LOG_INFO("Invalid worklist entry when reading catalog file: %1", path);
            return false;
        }
        QList<ActionDependency> dependencies;
        if (!readDependencies(file, record.dependencyCount, path, dependencies))
            return false;
        QByteArray timeslot;
        if (!readTimeslot(file, record.timeslotLength, path, timeslot))
            return false;
        const std::int16_t storedType = static_cast<std::int16_t>(record.type);
        // The order of the work list is only defined for the seven types: an entry of
        // another type could never run and would break the sort, so it is dropped.
        if (storedType < 0 || !isValidActionType(static_cast<std::uint32_t>(storedType))) {
            LOG_WARN("[%1] Dropping a work-list entry of unknown action type %2 (fileset revision ID %3)",
                     "readSavedCatalog", static_cast<int>(storedType), record.filesetRevisionID);
            continue;
        }
        auto action = std::make_shared<ActionContainer>(
            static_cast<std::int64_t>(record.time), static_cast<ActionType>(storedType), record.filesetRevisionID,
            record.version, record.filesetID, QString(), QString(), dependencies, true, 0, record.associationID, 0,
            timeslot);
        action->rebootDeadline = record.rebootDeadline;
        worklist.append(action);
    }
    return true;
}

// Each of the two optional sections after the work list reads as empty when it is cut short.
void readImagingPaths(QIODevice& file, QMap<uint, QString>& paths)
{
    QDataStream stream(&file);
    stream >> paths;
    if (stream.status() != QDataStream::Ok)
        paths.clear();
}

void readSoftwareUpdateFilesets(QIODevice& file, std::unordered_set<uint>& filesets)
{
    QDataStream stream(&file);
    filesets.clear();
    qint32 count = 0;
    stream >> count;
    for (qint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        quint32 id = 0;
        stream >> id;
        if (stream.status() == QDataStream::Ok)
            filesets.insert(id);
    }
    if (stream.status() != QDataStream::Ok)
        filesets.clear();
}

} // namespace

bool Catalog::readCatalogFrom(const QByteArray& bytes, const QString& path)
{
    QBuffer file;
    file.setData(bytes);
    file.open(QIODevice::ReadOnly);

    hxCatalogFileHeader header;
    if (!readHeader(file, header)) {
        LOG_INFO("Invalid catalog header when reading catalog file: %1", path);
        return false;
    }
    try {
        qint64 bytesRead = 0;
        Inventory inventory = readInventoryFromCatalog(file, bytesRead, header.inventoryCount);
        LOG_DEBUG("Read %1 inventory records from the disk Catalog", header.inventoryCount);
        Inventory deferred = readInventoryFromCatalog(file, bytesRead, header.deferredCount);
        LOG_DEBUG("Read %1 deferred inventory records from the disk Catalog", header.deferredCount);
        QList<std::shared_ptr<ActionContainer>> worklist;
        if (!readWorklist(file, header.worklistCount, path, worklist))
            return false;
        readImagingPaths(file, imagingState().imagingPaths);
        readSoftwareUpdateFilesets(file, manifestPlan().SUFilesets);
        Inventory failed = readInventoryFromCatalog(file, bytesRead, header.failedRequirementCount);
        LOG_DEBUG("Read %1 failed requirements records from the disk Catalog", header.failedRequirementCount);

        fileState().modelNumber = header.modelNumber;
        fileState().userID = ucgid_t::from_2_uint32(header.userIdLow, header.userIdHigh);
        fileState().reservedHeaderWord = header.reservedHeaderWord;
        StatusServer::instance()->setLastModelNumber(fileState().modelNumber);
        std::sort(worklist.begin(), worklist.end(), actionContainerLessThan);
        workList().worklist = std::move(worklist);
        _inventory = std::move(inventory);
        _deferredInventory = std::move(deferred);
        _filesetsWithRequirementFailure = std::move(failed);
        loadDependentRevisions();
        LOG_DEBUG("Catalog read (model number: %1).", fileState().modelNumber);
        return true;
    } catch (const std::invalid_argument& e) {
        LOG_INFO("%1", e.what());
        return false;
    }
}

// ---- settings side ----

void Catalog::saveInfoAboutFilesetsInstalledViaKiosk() const
{
    QVariantList list;
    for (uint id : portalOffer().filesetsInstalledViaKiosk)
        list << QVariant::fromValue(id);
    fileState().settings->setValue(kFilesetsInstalledViaKiosk, list);
}

void Catalog::loadInfoAboutFilesetsInstalledViaKiosk()
{
    portalOffer().filesetsInstalledViaKiosk.clear();
    for (const QVariant& value : extractListFromList(fileState().settings->value(kFilesetsInstalledViaKiosk)))
        portalOffer().filesetsInstalledViaKiosk.insert(value.toUInt());
}

void Catalog::saveScriptStatus() const
{
    LOG_DEBUG("Save Fileset Script status");
    QVariantMap map;
    for (auto it = fileState().scriptStatus.cbegin(); it != fileState().scriptStatus.cend(); ++it) {
        QVariantList list;
        for (const auto& script : it.value())
            list << QByteArray::fromStdString(script.SerializePartialAsString());
        map.insert(QString::number(it.key()), list);
    }
    fileState().settings->setValue(kScriptStatus, map);
}

void Catalog::loadScriptStatus()
{
    LOG_DEBUG("Load Fileset Script status");
    fileState().scriptStatus.clear();
    const QVariantMap map = fileState().settings->value(kScriptStatus).toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        QList<gpb_client::FilesetScriptStatus>& list = fileState().scriptStatus[revisionKey(it.key())];
        for (const QVariant& element : extractListFromList(it.value())) {
            const QByteArray bytes = element.toByteArray();
            if (bytes.isEmpty())
                continue;
            gpb_client::FilesetScriptStatus script;
            script.ParsePartialFromArray(bytes.constData(), static_cast<int>(bytes.size()));
            list.append(script);
        }
    }
}

void Catalog::saveReinstallCounters() const
{
    if (!fileState().settings)
        return;
    QVariantMap map;
    for (auto it = fileState().filesetReinstallCounters.cbegin(); it != fileState().filesetReinstallCounters.cend();
         ++it)
        map.insert(QString::number(it.key()), QVariant::fromValue(it.value()));
    fileState().settings->setValue(kFilesetReinstallCounters, map);
}

void Catalog::syncSettings() const
{
    Utilities::syncSettings(*fileState().settings,
                            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

void Catalog::saveDependentRevisions() const
{
    QVariantMap map;
    for (const Inventory* inventory : {&_inventory, &_deferredInventory, &_filesetsWithRequirementFailure}) {
        for (auto it = inventory->cbegin(); it != inventory->cend(); ++it) {
            if (it.value()->_dependentRevisions.empty() || map.contains(QString::number(it.key())))
                continue;
            std::vector<uint> ids(it.value()->_dependentRevisions.begin(), it.value()->_dependentRevisions.end());
            std::sort(ids.begin(), ids.end());
            QVariantList list;
            for (uint id : ids)
                list << QVariant::fromValue(id);
            map.insert(QString::number(it.key()), list);
        }
    }
    fileState().settings->setValue(kFilesetDependentRevisions, map);
}

void Catalog::loadDependentRevisions()
{
    const QVariantMap map = fileState().settings->value(kFilesetDependentRevisions).toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        bool ok = false;
        const uint id = it.key().toUInt(&ok, 10);
        if (!ok)
            continue;
        std::unordered_set<uint> dependents;
        for (const QVariant& value : extractListFromList(it.value()))
            dependents.insert(value.toUInt());
        for (Inventory* inventory : {&_inventory, &_deferredInventory, &_filesetsWithRequirementFailure}) {
            if (const auto revision = inventory->value(id))
                revision->_dependentRevisions = dependents;
        }
    }
}

} // namespace HX
