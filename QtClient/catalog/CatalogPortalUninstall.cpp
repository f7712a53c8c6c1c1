// Removing what the user installed from the portal: a portal uninstall becomes a deleteFiles
// action, and a portal fileset that is not available now is recorded (and uninstalled when the
// user had installed it from the portal).
#include "QtClient/catalog/Catalog.h"
#include "QtClient/catalog/CatalogState.h"
#include "QtClient/kiosk/KioskServerController.h"

#include <unordered_set>

namespace HX {

bool Catalog::scheduleUninstallFileset(const gpb_kiosk::KioskFileset& fileset)
{
    const uint revision = fileset.fileset_revision_id();
    // A pending portal install is cancelled whether or not anything is installed yet.
    removeActionForFilesetRevision(revision, ActionType::downloadFiles);
    removeActionForFilesetRevision(revision, ActionType::activateFiles);
    if (!_inventory.contains(revision))
        return false;

    std::unordered_set<uint> installed;
    for (auto it = _inventory.cbegin(); it != _inventory.cend(); ++it)
        installed.insert(it.key());
    QList<ActionDependency> dependencies;
    _dependenciesDB.dependenciesToRemove(fileset, installed, dependencies);
    // What the user installed from the portal goes only when the user asks for it.
    dependencies.removeIf([this](const ActionDependency& d) {
        return portalOffer().filesetsInstalledViaKiosk.count(d.filesetRevisionID) != 0;
    });

    addActionToWorklist(0, QByteArray(), ActionType::deleteFiles, revision, fileset.version(), fileset.fileset_id(),
                        false, QString::fromStdString(fileset.kiosk_info().title()), QString(), dependencies, 0, 0,
                        true, 0);
    return true;
}

void Catalog::addKioskFilesetToNotAvailable(const gpb_client::UserManifestFileset& entry,
                                            const QHash<uint, uint>& portalInstalled)
{
    gpb_kiosk::KioskFileset f;
    f.set_fileset_revision_id(entry.revision_id());
    f.set_fileset_id(entry.id());
    f.set_version(entry.version());
    f.mutable_kiosk_info()->set_title(entry.fileset_name());
    for (const auto& d : entry.dependencies()) {
        gpb_kiosk::KioskFilesetDependency* dependency = f.add_dependencies();
        dependency->set_fileset_revision_id(d.fileset_revision_id());
        dependency->set_version(d.version());
        dependency->set_fileset_id(d.fileset_id());
    }
    f.set_reboot_deadline_date(entry.has_reboot_deadline_time() ? entry.reboot_deadline_time() : 0);
    f.set_status(KioskServerController::convertFilesetStatusToKioskStatus(static_cast<FilesetStatusValue>(26)));
    // The full status report names the association of each not-available fileset.
    f.set_trigger_association_id(entry.association_id());

    if (const auto found = portalInstalled.constFind(entry.id()); found != portalInstalled.cend()) {
        if (portalOffer().filesetsInstalledViaKiosk.erase(found.value()) != 0)
            scheduleUninstallFileset(f);
    }
    portalOffer().kioskFilesetsNotAvailable[entry.revision_id()] = f;
}

} // namespace HX
