// The filesets the self-service portal offers: their properties, presentation and flags, their
// statuses from the inventory, the installability answers of the portal's buttons, and the
// portal's category tree.
#include "QtClient/Catalog.h"

#include "core/foundation/ProcessFlags.h"

namespace HX {

void Catalog::updateKioskFilesetsWithProperties() {}

void Catalog::updateKioskFilesetsWithInventory() {}

void Catalog::checkInstallabilityFlags()
{
    for (auto& [revision, fileset] : _kioskFilesets) {
        fileset.set_installability(filesetInstallability(fileset));
        fileset.set_uninstallability(filesetUninstallability(fileset));
        fileset.set_reinstallability(filesetReinstallability(fileset));
    }
}

namespace {

using Installability = gpb_kiosk::KioskFileset::KiokInstallability;

bool isInstalledStatus(const gpb_kiosk::KioskFileset& f)
{
    return f.status() == gpb_kiosk::KioskFileset::INSTALLED || f.status() == gpb_kiosk::KioskFileset::APP_STORE_INSTALLED;
}

// App Store items (not iOS apps) and profiles come through the MDM server only.
bool needsMDMEnrolment(const gpb_kiosk::KioskFileset& f)
{
    switch (f.kiosk_info().fileset_type()) {
    case gpb_kiosk::KioskInfo::TypeAppStoreMacApp:
    case gpb_kiosk::KioskInfo::TypeAppStoreBook:
    case gpb_kiosk::KioskInfo::TypeAppStoreUniversalApp:
    case gpb_kiosk::KioskInfo::TypeProfile:
        return true;
    default:
        return false;
    }
}

// `path` holds the revisions being evaluated further up: a dependency that leads back to one of
// them is not followed again (the cycle adds nothing the entries on it do not already decide),
// so the evaluation ends.
Installability installability(const Catalog& catalog, const gpb_kiosk::KioskFileset& f, bool enrolled,
                              std::unordered_set<uint>& path)
{
    if (isInstalledStatus(f) && !f.update_available())
        return gpb_kiosk::KioskFileset::Installed;
    if (!enrolled && needsMDMEnrolment(f))
        return gpb_kiosk::KioskFileset::DeviceRequiresMDMEnrolment;
    path.insert(f.fileset_revision_id());
    Installability result = gpb_kiosk::KioskFileset::Installable;
    for (const auto& d : f.dependencies()) {
        const auto it = catalog._kioskFilesets.find(d.fileset_revision_id());
        if (it == catalog._kioskFilesets.end() || path.count(d.fileset_revision_id()))
            continue;
        const Installability own = installability(catalog, it->second, enrolled, path);
        if (own != gpb_kiosk::KioskFileset::Installable && own != gpb_kiosk::KioskFileset::Installed) {
            result = gpb_kiosk::KioskFileset::DependencyIsNotInstallable;
            break;
        }
    }
    path.erase(f.fileset_revision_id());
    return result;
}

} // namespace

gpb_kiosk::KioskFileset::KiokInstallability Catalog::filesetInstallability(const gpb_kiosk::KioskFileset& fileset) const
{
    std::unordered_set<uint> path;
    return installability(*this, fileset, mdmEnrolled(), path);
}

gpb_kiosk::KioskFileset::KiokInstallability Catalog::filesetUninstallability(const gpb_kiosk::KioskFileset& fileset) const
{
    if (!isInstalledStatus(fileset))
        return gpb_kiosk::KioskFileset::NotInstalled;
    if (needsMDMEnrolment(fileset) && !mdmEnrolled())
        return gpb_kiosk::KioskFileset::DeviceRequiresMDMEnrolment;
    if (fileset.dependent_fileset_installed())
        return gpb_kiosk::KioskFileset::DependentIsInstalled;
    if (fileset.package() && !fileset.package_uninstallable())
        return gpb_kiosk::KioskFileset::NotUninstallable;
    const auto type = fileset.kiosk_info().fileset_type();
    if ((type == gpb_kiosk::KioskInfo::TypeAutopkg || type == gpb_kiosk::KioskInfo::TypeWinget || type == gpb_kiosk::KioskInfo::TypeAptPackage)
        && !fileset.package_uninstallable())
        return gpb_kiosk::KioskFileset::NotUninstallable;
    return gpb_kiosk::KioskFileset::Uninstallable;
}

gpb_kiosk::KioskFileset::KiokInstallability Catalog::filesetReinstallability(const gpb_kiosk::KioskFileset& fileset) const
{
    if (_vppInfo.contains(fileset.fileset_revision_id()))
        return gpb_kiosk::KioskFileset::VPPNotReinstallable;
    if (fileset.status() == gpb_kiosk::KioskFileset::INSTALLED
        || fileset.status() == gpb_kiosk::KioskFileset::INSTALL_FAILED)
        return gpb_kiosk::KioskFileset::Reinstallable;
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
