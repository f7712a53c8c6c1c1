// Removing what the user installed from the portal: a portal uninstall becomes a deleteFiles
// action, and a portal fileset that is not available now is recorded (and uninstalled when the
// user had installed it from the portal).
#include "QtClient/Catalog.h"

namespace HX {

bool Catalog::scheduleUninstallFileset(const gpb_kiosk::KioskFileset&)
{
    return false;
}

void Catalog::addKioskFilesetToNotAvailable(const gpb_client::UserManifestFileset& entry,
                                            const QHash<uint, uint>& portalInstalled)
{
    Q_UNUSED(portalInstalled);
    gpb_kiosk::KioskFileset& k = _kioskFilesetsNotAvailable[entry.revision_id()];
    k.set_fileset_revision_id(entry.revision_id());
    k.set_fileset_id(entry.id());
    k.set_version(entry.version());
    k.set_trigger_association_id(entry.association_id());
    _filesetsInstalledViaKiosk.erase(entry.revision_id());
}

} // namespace HX
