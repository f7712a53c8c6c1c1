// The catalog's status reports to the server: one status at a time as revisions change, the
// script results that travel inside them, and the full list of every revision it knows.
#include "QtClient/catalog/Catalog.h"
#include "QtClient/catalog/CatalogState.h"

#include "core/foundation/FilesetPropertyTools.h"
#include "QtClient/server/ServerConnection.h"

#include "core/foundation/Logger.h"

#include <QDateTime>

#include <algorithm>

namespace HX {

namespace {

constexpr int kMacMDMUpdateSubType = 40;
constexpr int kMDMUpdateNotSupported = 113;

// The MDM service reports its OS updates itself; only its "not supported" goes from here.
bool silentMDMUpdate(const QSharedPointer<FilesetContainer>& revision, FilesetStatusValue status)
{
    return revision && FilesetPropertyTools::filesetSubType(revision->properties()) == kMacMDMUpdateSubType
        && status != kMDMUpdateNotSupported;
}

} // namespace

void Catalog::sendFilesetStatus(FilesetStatusValue status, uint revisionID, uint version, int percentage,
                                uint associationID, const char* file, int line)
{
    if (silentMDMUpdate(inventoryFileset(revisionID), status))
        return;
    LOG_TRACE("%1 : %2 (%3) set status %4 : %5 from %6:%7", "sendFilesetStatus", revisionID, version,
              static_cast<int>(status), percentage, file, line);
    _serverConnection->sendFilesetStatusImpl(status, revisionID, version, percentage, associationID, false);
}

void Catalog::setFilesetRevisionStatus(uint revisionID, uint version, FilesetStatusValue status, bool save,
                                       uint associationID, const char* file, int line)
{
    const auto revision = inventoryFileset(revisionID);
    if (!silentMDMUpdate(revision, status)) {
        LOG_TRACE("%1 : %2 (%3) set status %4 : %5 from %6:%7", "sendFilesetStatus", revisionID, version,
                  static_cast<int>(status), 0, file, line);
        _serverConnection->sendFilesetStatusImpl(status, revisionID, version, 0, associationID, false);
    }
    if (!revision)
        return;
    revision->setStatus(status, 0);
    if (save)
        saveCatalog();
}

void Catalog::setScriptStatus(uint revisionID, const gpb_client::FilesetScriptStatus& status)
{
    QList<gpb_client::FilesetScriptStatus>& list = fileState().scriptStatus[revisionID];
    bool replaced = false;
    for (auto& element : list) {
        if (element.file_id() == status.file_id()) {
            element = status;
            replaced = true;
        }
    }
    if (!replaced)
        list.append(status);
}

void Catalog::sendInstallerScriptStatus(uint revisionID, int exitCode, const QString& scriptPath)
{
    // Travels to the server inside the revision's next status.
    gpb_client::FilesetScriptStatus status;
    status.set_file_id(0);
    status.set_script_path(scriptPath.toStdString());
    status.set_activation_state(8);
    status.set_execution_date(QDateTime::currentSecsSinceEpoch());
    status.set_exit_code(exitCode);
    status.set_script_type(gpb_client::FilesetScriptStatus::Installer);
    setScriptStatus(revisionID, status);
}

QList<gpb_client::FilesetScriptStatus> Catalog::scriptStatus(uint revisionID) const
{
    return fileState().scriptStatus.value(revisionID);
}

int Catalog::filesetInstallType(uint revisionID) const
{
    const InstallTypeInfo info = manifestPlan().installTypeInfo.value(revisionID);
    if (portalOffer().kioskFilesets.count(revisionID)) {
        if (portalOffer().filesetsInstalledViaKiosk.count(revisionID))
            return 1;
        const auto held = inventoryFileset(revisionID);
        if (info.isDependency && held && held->status == kFSDeleted)
            return 0;
        // A dependency of a held, active revision counts as installed for it.
        for (const uint depending : info.dependingRevisions) {
            const auto dependent = inventoryFileset(depending);
            if (dependent && dependent->isActive())
                return 2;
        }
    }
    return info.isDependency && !info.isManifestEntry ? 2 : 0;
}

void Catalog::getFullStatus(gpb_client::FilesetStatusList& list) const
{
    auto add = [&](uint revisionID) {
        gpb_client::FilesetStatus* status = list.add_filesetstatus();
        status->set_fs_revision_id(revisionID);
        status->set_percentage(0);
        status->set_installtype(filesetInstallType(revisionID));
        status->set_is_selected_by_default(portalOffer().revisionsSelectedByDefault.count(revisionID) > 0);
        return status;
    };
    auto addScripts = [&](gpb_client::FilesetStatus* status, uint revisionID) {
        for (const auto& script : fileState().scriptStatus.value(revisionID))
            *status->add_scripts() = script;
    };

    Inventory merged = _filesetsWithRequirementFailure;
    for (auto it = _inventory.cbegin(); it != _inventory.cend(); ++it)
        merged.insert(it.key(), it.value());
    for (auto it = merged.cbegin(); it != merged.cend(); ++it) {
        const auto& revision = it.value();
        if (revision->status == kFSSuccess)
            continue;
        // No MDM enrolment is known here, so MDM OS updates are listed.
        auto* status = add(it.key());
        status->set_version(revision->version);
        status->set_status(revision->status);
        status->set_trigger_association_id(revision->associationId);
        addScripts(status, it.key());
    }
    for (auto it = manifestPlan().droppedInConflictRevisions.cbegin();
         it != manifestPlan().droppedInConflictRevisions.cend(); ++it) {
        auto* status = add(it.key());
        status->set_status(it->conflictRevisions.contains(it.key()) ? 24 : 137);
        status->set_trigger_association_id(it->associationID);
        for (auto c = it->conflictRevisions.cbegin(); c != it->conflictRevisions.cend(); ++c) {
            if (c.key() == it.key() || c.value())
                continue;
            gpb_client::FilesetStatus* other = list.add_filesetstatus();
            other->set_fs_revision_id(c.key());
            other->set_percentage(0);
            other->set_status(24);
            other->set_installtype(2);
            other->set_is_selected_by_default(false);
            other->set_trigger_association_id(it->associationID);
        }
    }
    for (const auto& [key, offered] : portalOffer().kioskFilesets) {
        const uint r = offered.fileset_revision_id();
        if (_inventory.contains(r))
            continue;
        auto* status = add(r);
        status->set_version(offered.version());
        status->set_status(licences().vppInfo.contains(r) ? getLicenseStatus(r) : 25);
        status->set_trigger_association_id(offered.trigger_association_id());
        addScripts(status, r);
    }
    for (const auto& [key, entry] : portalOffer().kioskFilesetsNotAvailable) {
        auto* status = add(entry.fileset_revision_id());
        status->set_version(entry.version());
        status->set_status(26);
        status->set_trigger_association_id(entry.trigger_association_id());
    }
    for (auto it = manifestPlan().excludedFilesets.cbegin(); it != manifestPlan().excludedFilesets.cend(); ++it) {
        if (merged.contains(it.key()))
            continue;
        auto* status = add(it.key());
        status->set_version(it.value()->version);
        status->set_status(it.value()->status);
        status->set_trigger_association_id(it.value()->associationId);
        addScripts(status, it.key());
    }
    for (auto it = manifestPlan().supersededDDMRevisions.cbegin(); it != manifestPlan().supersededDDMRevisions.cend();
         ++it) {
        auto* status = add(it.key());
        status->set_version(it->first);
        status->set_status(138);
        status->set_trigger_association_id(it->second);
    }
}

void Catalog::getAllWaitingAndActivepaths(std::unordered_set<QString>& paths, uint revisionID) const
{
    LOG_TRACE("Catalog::getAllWaitingAndActivepaths( %1 ), started.", revisionID);
    for (auto it = _inventory.cbegin(); it != _inventory.cend(); ++it) {
        if (it.key() == revisionID)
            continue;
        if (it.value()->isActive() || filesetActivationImminent(it.key()))
            it.value()->getActiveFilePathSet(paths);
    }
    LOG_DEBUG("Catalog::getAllWaitingAndActivepaths( %1 ), finished, found %2 paths.", revisionID,
              static_cast<quint64>(paths.size()));
}

void Catalog::getAllWaitingAndActiveFolders(std::unordered_set<QString>& paths, uint revisionID) const
{
    LOG_TRACE("Catalog::getAllWaitingAndActiveFolders(%1), started.", revisionID);
    for (auto it = _inventory.cbegin(); it != _inventory.cend(); ++it) {
        if (it.key() == revisionID)
            continue;
        if (it.value()->isActive() || filesetActivationImminent(it.key()))
            it.value()->getActiveFolderPathSet(paths);
    }
}

void Catalog::sendFullStatus()
{
    gpb_client::FilesetStatusList list;
    getFullStatus(list);
    list.set_ucgid(quint64(fileState().userID));
    setConnected(_serverConnection->sendFullStatus(list));
}

} // namespace HX
