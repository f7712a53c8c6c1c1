// The filesets the self-service portal offers: their properties, presentation and flags, their
// statuses from the inventory, the installability answers of the portal's buttons, and the
// portal's category tree.
#include "QtClient/Catalog.h"

#include "core/foundation/ProcessFlags.h"

namespace HX {

void Catalog::updateKioskFilesetsWithProperties() {}

void Catalog::updateKioskFilesetsWithInventory() {}

void Catalog::checkInstallabilityFlags() {}

gpb_kiosk::KioskFileset::KiokInstallability Catalog::filesetInstallability(const gpb_kiosk::KioskFileset&) const
{
    return gpb_kiosk::KioskFileset::Installable;
}

gpb_kiosk::KioskFileset::KiokInstallability Catalog::filesetUninstallability(const gpb_kiosk::KioskFileset&) const
{
    return gpb_kiosk::KioskFileset::NotInstalled;
}

gpb_kiosk::KioskFileset::KiokInstallability Catalog::filesetReinstallability(const gpb_kiosk::KioskFileset&) const
{
    return gpb_kiosk::KioskFileset::NotInstalled;
}

bool Catalog::shouldKioskFilesetBeMadeAvailable(const gpb_server::FilesetProperty&, const gpb_kiosk::KioskFileset&,
                                                const QList<gpb_server::FilesetProperty>&,
                                                const gpb_installer::InstallerInfoList&, ErrorAndFilesetStatus& status)
{
    status = ErrorAndFilesetStatus(0);
    return false;
}

QList<gpb_server::FilesetProperty> Catalog::kioskFilesetDependencyProperties(
    const gpb_kiosk::KioskFileset&, const QMap<uint, gpb_server::FilesetProperty>&)
{
    return {};
}

bool Catalog::isKioskPatchInstallerFilesetInstalled(const gpb_installer::InstallerInfoList&, bool)
{
    return false;
}

// Open now: activation reached (or unset), deletion not reached (or unset), not both unset.
bool Catalog::isKioskFilesetAvailable(const gpb_client::UserManifestFileset& e) const
{
    const std::int64_t now = unitTestCurrentTime();
    const std::int64_t a = e.activate_time();
    const std::int64_t x = e.delete_time();
    return (a == 0 || a <= now) && (x == 0 || x > now) && !(a == 0 && x == 0);
}

bool Catalog::isDependencyOfAssociatedKioskFilesets(uint revisionID) const
{
    for (const auto& [key, offered] : _kioskFilesets)
        for (const auto& d : offered.dependencies())
            if (d.fileset_revision_id() == revisionID)
                return true;
    return false;
}

void Catalog::updateKioskCategories() {}

} // namespace HX
