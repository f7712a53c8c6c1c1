// The filesets the self-service portal offers: their properties, presentation and flags, their
// statuses from the inventory, the installability answers of the portal's buttons, and the
// portal's category tree.
#include "QtClient/catalog/Catalog.h"
#include "QtClient/catalog/CatalogState.h"
#include "QtClient/kiosk/KioskServer.h"
#include "QtClient/kiosk/KioskServerController.h"
#include "QtClient/server/ServerConnection.h"

#include "core/foundation/ActivationState.h"
#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/HXObjectType.h"
#include "core/foundation/Logger.h"
#include "core/foundation/PListDocument.h"
#include "core/foundation/ProcessFlags.h"
#include "core/installers/InstallerInfo.h"

#include <set>

namespace HX {

namespace {

// The document is built afresh from the message's bytes on each call, so a caller that reads
// several properties keeps the result in a local.
PListDocument propertiesOf(const gpb_server::FilesetProperty& property)
{
    return PListDocument(QByteArray::fromStdString(property.plist_data()));
}

// Both halves are needed: the lookup can succeed and still leave the array empty, and a fileset
// without a single file for that state counts as having no scripts.
bool hasScriptsFor(ActivationState state, const PListDocument& doc)
{
    gpb_client::FileToExecuteArray files;
    return FilesetPropertyTools::getExecuteFilesForActivationState(state, doc, files)
        && files.filestoexecute_size() > 0;
}

// The question for the properties of every offered revision and of its dependencies; the
// dependencies' revisions are collected on the way.
gpb_server::FilesetPropertiesList propertiesRequest(const std::map<uint, gpb_kiosk::KioskFileset>& offer,
                                                    std::set<uint>& dependencyRevisions)
{
    gpb_server::FilesetPropertiesList list;
    // Adds one unanswered entry. The same list object is handed to the server call and read back
    // afterwards, so found starts as false, and shouldKioskFilesetBeMadeAvailable turns away an
    // entry that still says so.
    auto ask = [&list](uint revision, uint version) {
        gpb_server::FilesetProperty* p = list.add_fs_property();
        p->set_id(revision);
        p->set_version(version);
        p->set_plist_data("0");
        p->set_found(false);
    };
    for (const auto& [revision, fileset] : offer) {
        ask(revision, fileset.version());
        // A dependency shared by two offered filesets is asked for once under each, while the set
        // holds it once. With 10 and 11 offered, both depending on 20, the list is 10, 20, 11, 20
        // and the set is {20}.
        for (const auto& d : fileset.dependencies()) {
            ask(d.fileset_revision_id(), d.version());
            dependencyRevisions.insert(d.fileset_revision_id());
        }
    }
    return list;
}

// The answers for dependencies, the first one for each revision.
QMap<uint, gpb_server::FilesetProperty> dependencyAnswers(const gpb_server::FilesetPropertiesList& list,
                                                          std::set<uint> dependencyRevisions)
{
    QMap<uint, gpb_server::FilesetProperty> dependencyProperties;
    for (const auto& p : list.fs_property()) {
        // The set is a by-value copy that is used up here: erase returns 1 for the first answer of
        // a revision and 0 for a repeat or for a revision that is no dependency. Answers for 20,
        // 10, 20 with the set {20} therefore keep just the first.
        if (dependencyRevisions.erase(p.id()))
            dependencyProperties.insert(p.id(), p);
    }
    return dependencyProperties;
}

// The kinds of package a fileset's properties name.
struct PackageKind {
    bool isPatch;
    bool autopkg;
    bool winget;
    bool apt;
};

PackageKind packageKindOf(const PListDocument& doc)
{
    // The values fill the struct by position, so their order has to follow that of the fields. All
    // of them are bool, and a swap would compile without complaint.
    return {doc.value(QStringLiteral("isPatchInstaller")).toBool(), FilesetPropertyTools::isAutopkgFileset(doc),
            FilesetPropertyTools::isWingetFileset(doc), FilesetPropertyTools::isLinuxAptFileset(doc)};
}

// Uninstalled from the portal: a package with uninstall scripts or the MSI uninstaller, or an
// apt package removed when made passive.
bool isUninstallable(const PListDocument& doc, const PackageKind& kind)
{
    const bool preScripts = hasScriptsFor(kActivationStatePreUninstallation, doc);
    const bool postScripts = hasScriptsFor(kActivationStatePostUninstallation, doc);
    // Outside these three kinds the scripts and useMsiUninstaller have no say. An apt package that
    // has a post-uninstallation script but is not removed when made passive answers false here.
    if (!kind.autopkg && !kind.isPatch && !kind.winget)
        return kind.apt && FilesetPropertyTools::isLinuxPackageUninstallWhenPassive(doc);
    const bool uninstallable = preScripts || postScripts || doc.value(QStringLiteral("useMsiUninstaller")).toBool();
    // Reached by an apt package that is also one of the three kinds above: scripts or the MSI
    // uninstaller are enough, and without them removal on becoming passive still counts.
    if (kind.apt && !uninstallable)
        return FilesetPropertyTools::isLinuxPackageUninstallWhenPassive(doc);
    return uninstallable;
}

// How the portal presents the fileset: its settings, with the name, category and type filled in.
gpb_kiosk::KioskInfo presentationOf(const PListDocument& doc, const gpb_kiosk::KioskCategoryResponse& categories,
                                    const PackageKind& kind)
{
    gpb_kiosk::KioskInfo info = FilesetPropertyTools::getKioskSettings(doc);
    // A title that is present but empty is treated like a missing one, so the portal falls back to
    // the fileset's own name instead of showing a blank entry.
    if (!info.has_title() || info.title().empty())
        info.set_title(FilesetPropertyTools::getFilesetName(doc).toStdString());
    const quint32 category = FilesetPropertyTools::getKioskCategory(doc, categories);
    if (category != info.category_id())
        info.set_category_id(category);
    // The order decides when several tests hold: an autopkg fileset that is also a legacy software
    // update is shown as TypeOSUpdate. When none holds, the type from the fileset's own settings
    // stays.
    if (FilesetPropertyTools::isLegacySoftwareUpdate(doc))
        info.set_fileset_type(gpb_kiosk::KioskInfo::TypeOSUpdate);
    else if (FilesetPropertyTools::filesetIsProfile(doc) || FilesetPropertyTools::filesetIsWindowsProfile(doc))
        info.set_fileset_type(gpb_kiosk::KioskInfo::TypeProfile);
    else if (kind.autopkg)
        info.set_fileset_type(gpb_kiosk::KioskInfo::TypeAutopkg);
    else if (kind.winget)
        info.set_fileset_type(gpb_kiosk::KioskInfo::TypeWinget);
    else if (kind.apt)
        info.set_fileset_type(gpb_kiosk::KioskInfo::TypeAptPackage);
    return info;
}

} // namespace

// The strongest reboot any of the fileset and its answered dependencies asks for.
int Catalog::rebootModeWithDependencies(const PListDocument& doc, const gpb_kiosk::KioskFileset& f,
                                        const QMap<uint, gpb_server::FilesetProperty>& dependencyProperties)
{
    // Starts from the fileset's own mode and lets dependencies raise it, never lower it. This
    // relies on the modes being numbered from weak to strong: own mode 0 with dependencies at 2
    // and 1 gives 2. A dependency without an answer adds nothing.
    int reboot = rebootMode(doc);
    for (const auto& d : f.dependencies()) {
        const auto found = dependencyProperties.constFind(d.fileset_revision_id());
        if (found != dependencyProperties.constEnd())
            reboot = std::max(reboot, rebootMode(propertiesOf(*found)));
    }
    return reboot;
}

// A package already on the system is taken into the inventory as installed.
void Catalog::markInstalledOnSystem(const gpb_server::FilesetProperty& p, gpb_kiosk::KioskFileset& f,
                                    const QString& title)
{
    LOG_INFO("Package fileset %1, fileset ID %2, revision ID %3, already installed on the system, mark it as "
             "installed.",
             title, f.fileset_id(), f.fileset_revision_id());
    // The caller's copy changes too, so the rest of applyPortalProperties sees an installed
    // fileset and passes over the requirement checks and the update test.
    f.set_status(gpb_kiosk::KioskFileset::INSTALLED);
    auto container = QSharedPointer<FilesetContainer>::create(this, p.id(), f.version(), f.fileset_id(), title,
                                                              QString(), kFSInstalledSuccessfully,
                                                              static_cast<long>(unitTestCurrentTime()));
    container->rebootDeadline = f.reboot_deadline_date();
    // From now on the revision counts as held, and updateKioskFilesetsWithInventory takes its
    // status from this entry on later passes.
    _inventory.insert(p.id(), container);
    setFilesetRevisionStatus(p.id(), f.version(), kFSInstalledSuccessfully, true, f.trigger_association_id());
}

// What the server and the portal answered that every offered fileset reads.
struct Catalog::PortalAnswers {
    // Keyed by fileset revision. A revision the server gave no answer for is absent, so readers
    // have to look it up and allow for a miss.
    QMap<uint, gpb_server::FilesetProperty> dependencyProperties;
    gpb_kiosk::KioskCategoryResponse categories;
};

// The offered fileset with its properties applied; false when it is not to be offered, after
// reporting why.
bool Catalog::applyPortalProperties(const gpb_server::FilesetProperty& p, gpb_kiosk::KioskFileset& f,
                                    const PortalAnswers& answers)
{
    const QMap<uint, gpb_server::FilesetProperty>& dependencyProperties = answers.dependencyProperties;
    const PListDocument doc = propertiesOf(p);
    // The server's version replaces the offered one first, because the inventory entry and the
    // status reports made below carry f's version.
    f.set_version(p.version());

    const gpb_installer::InstallerInfoList installerIds = getInstallerIdentifiersFromProperties(doc);
    const PackageKind kind = packageKindOf(doc);
    // A patch installer counts as a package even when its properties yield no installer
    // identifiers. filesetUninstallability depends on this flag.
    f.set_package(installerIds.installer_info_list_size() > 0 || kind.isPatch);
    const bool uninstallable = isUninstallable(doc, kind);
    f.set_package_uninstallable(uninstallable);
    // Read before kiosk_info is replaced further down, so the log lines and a new inventory entry
    // carry the title the offer came with, not the one presentationOf may fill in.
    const QString title = QString::fromStdString(f.kiosk_info().title());
    if (uninstallable)
        LOG_DEBUG("The Kiosk package fileset %1, fileset ID %2, revision ID %3, can be uninstalled", title,
                  f.fileset_id(), f.fileset_revision_id());
    f.set_is_vpp(licences().vppInfo.contains(p.id()));

    // This has to come before the availability check, which turns away a package already present
    // in this version. Marked as installed here, the fileset skips that check and stays in the
    // offer.
    if (f.status() != gpb_kiosk::KioskFileset::INSTALLED && isKioskPatchInstallerFilesetInstalled(installerIds, true))
        markInstalledOnSystem(p, f, title);

    if (f.status() != gpb_kiosk::KioskFileset::INSTALLED) {
        const QList<gpb_server::FilesetProperty> deps = kioskFilesetDependencyProperties(f, dependencyProperties);
        ErrorAndFilesetStatus status = kWorkSuccess;
        if (!shouldKioskFilesetBeMadeAvailable(p, f, deps, installerIds, status)) {
            // A refusal with kWorkSuccess stays silent: the properties were not found, the fileset
            // is a policy, or the package is already there. A failed requirement is reported under
            // the offered revision, also when it was a dependency that failed.
            if (status != kWorkSuccess)
                sendFilesetStatus(FilesetStatusValue(status), p.id(), p.version(), 0, f.trigger_association_id());
            return false;
        }
    }

    // The version is left out of the question this time. If 1.0 is on the system and 2.0 is
    // offered, the check with versions above fails and this one holds, which makes the offer an
    // update. A fileset already waiting for installation does not get the flag.
    if (f.status() == gpb_kiosk::KioskFileset::NOT_INSTALLED
        && isKioskPatchInstallerFilesetInstalled(installerIds, false))
        f.set_update(true);
    *f.mutable_kiosk_info() = presentationOf(doc, answers.categories, kind);
    // The mode is worked out as a plain int so that std::max can compare it, and is turned back
    // into the enum here.
    f.set_reboot_mode(gpb_kiosk::KioskFileset::RebootMode(rebootModeWithDependencies(doc, f, dependencyProperties)));
    return true;
}

// Revisions the portal installed whose manifest entry is gone or no longer the portal's are
// forgotten, once the manifests have been read.
void Catalog::forgetPortalInstallsNotOffered()
{
    // Until the manifests are read the record map may be empty, and every revision the portal
    // installed would then look withdrawn and be dropped.
    if (!manifestPlan().manifestRecordsPopulated)
        return;
    auto& installed = portalOffer().filesetsInstalledViaKiosk;
    // The loop erases while it walks: erase hands back the next position, so the iterator is
    // advanced by hand only when an entry is kept.
    for (auto it = installed.begin(); it != installed.end();) {
        const auto record = manifestPlan().manifestFilesetRevisionRecords.constFind(*it);
        if (record == manifestPlan().manifestFilesetRevisionRecords.constEnd() || !record->kiosk())
            it = installed.erase(it);
        else
            ++it;
    }
}

// Brings the statuses up to date, asks the server for all properties in one request, rebuilds the
// offer from the answers and then swaps it in. What depends on the complete offer, the
// installability answers and the clean-up of portal installs, comes last.
void Catalog::updateKioskFilesetsWithProperties()
{
    portalOffer().kioskPropertiesPending = false;
    // Statuses have to be current before properties are applied, since applyPortalProperties skips
    // the requirement checks for a fileset that is INSTALLED.
    updateKioskFilesetsWithInventory();

    std::set<uint> dependencyRevisions;
    gpb_server::FilesetPropertiesList list = propertiesRequest(portalOffer().kioskFilesets, dependencyRevisions);
    // An empty offer needs no request but still runs to the end, so that portal installs no longer
    // offered are forgotten. When the fetch fails, the offer stays as it was, apart from the
    // statuses just refreshed.
    if (!portalOffer().kioskFilesets.empty() && !_serverConnection->getFilesetPropertiesList(list)) {
        // A fetch that is cut short because the daemon stops is expected, so it is logged as
        // information and not as a fatal failure.
        if (isShutdownRequested())
            LOG_INFO("[%1] The offered filesets' properties were not fetched: the daemon is stopping",
                     "updateKioskFilesetsWithProperties");
        else
            LOG_FATAL("Failed downloading fileset properties list to update kiosk filesets");
        return;
    }
    // The categories are a copy: the status reports below may let the portal state change under a
    // reference.
    const PortalAnswers answers{dependencyAnswers(list, std::move(dependencyRevisions)),
                                _kioskServer->controller()->currentControllerState().category_response()};
    // The new offer is built beside the old one, which is still searched during the loop. A
    // revision that is refused, or for which no answer comes, is simply not carried over.
    std::map<uint, gpb_kiosk::KioskFileset> offer;
    for (const gpb_server::FilesetProperty& p : list.fs_property()) {
        // The server has no answer for this revision yet. It is left out of the offer built now,
        // and the flag records that properties are still outstanding.
        if (p.askagainlater()) {
            portalOffer().kioskPropertiesPending = true;
            continue;
        }
        const auto current = portalOffer().kioskFilesets.find(p.id());
        if (current == portalOffer().kioskFilesets.end())
            continue; // a dependency that is not offered itself (or an answer for nothing asked)
        // Worked on as a copy, so a fileset that turns out not to be offered leaves no
        // half-applied properties in the current offer.
        gpb_kiosk::KioskFileset f = current->second;
        if (!applyPortalProperties(p, f, answers))
            continue;
        // Both values are read before f is moved into the new offer, as its contents cannot be
        // relied on after that.
        const gpb_kiosk::KioskFileset::Status kioskStatus = f.status();
        const uint association = f.trigger_association_id();
        // The fileset is in the new offer before its status is reported. Should a revision be
        // answered twice, being offered and also a dependency of another, the later answer takes
        // the place of the earlier.
        offer[f.fileset_revision_id()] = std::move(f);
        sendFilesetStatus(KioskServerController::convertKioskStatusToFilesetStatus(kioskStatus), p.id(), p.version(), 0,
                          association);
    }

    // The swap comes before the flags: a fileset's installability looks its dependencies up in
    // kioskFilesets, so it has to find the new entries there.
    portalOffer().kioskFilesets = std::move(offer);
    checkInstallabilityFlags();
    forgetPortalInstallsNotOffered();
}

void Catalog::updateKioskFilesetsWithInventory()
{
    for (auto& [revision, fileset] : portalOffer().kioskFilesets) {
        const auto held = _inventory.constFind(revision);
        // A key with a null container counts as not held, which also keeps the dereferences below
        // valid.
        if (held != _inventory.constEnd() && *held) {
            fileset.set_status(KioskServerController::convertFilesetStatusToKioskStatus((*held)->status));
            fileset.set_update_available((*held)->updateAvailable);
        } else {
            // Without an inventory entry the status depends on what is about to happen: a revision
            // whose activation is imminent shows as waiting instead of not installed.
            fileset.set_status(filesetActivationImminent(revision) ? gpb_kiosk::KioskFileset::WAITING_FOR_INSTALLATION
                                                                   : gpb_kiosk::KioskFileset::NOT_INSTALLED);
        }
    }
}

void Catalog::checkInstallabilityFlags()
{
    // The answers are derived from status, update and package flags, also those of dependencies in
    // the offer, so they have to be worked out again after any of these change.
    for (auto& [revision, fileset] : portalOffer().kioskFilesets) {
        fileset.set_installability(filesetInstallability(fileset));
        fileset.set_uninstallability(filesetUninstallability(fileset));
        fileset.set_reinstallability(filesetReinstallability(fileset));
    }
}

namespace {

using Installability = gpb_kiosk::KioskFileset::KiokInstallability;

// App Store items have an installed status of their own. Both count, so callers that mean "present
// on the device" should ask here instead of comparing with INSTALLED.
bool isInstalledStatus(const gpb_kiosk::KioskFileset& f)
{
    return f.status() == gpb_kiosk::KioskFileset::INSTALLED
        || f.status() == gpb_kiosk::KioskFileset::APP_STORE_INSTALLED;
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
    // An installed fileset with an update goes on and is judged like one that is not installed: it
    // needs enrolment and installable dependencies too.
    if (isInstalledStatus(f) && !f.update_available())
        return gpb_kiosk::KioskFileset::Installed;
    // Asked before the dependencies, so a missing enrolment is named as the reason even if a
    // dependency would stand in the way as well.
    if (!enrolled && needsMDMEnrolment(f))
        return gpb_kiosk::KioskFileset::DeviceRequiresMDMEnrolment;
    path.insert(f.fileset_revision_id());
    Installability result = gpb_kiosk::KioskFileset::Installable;
    for (const auto& d : f.dependencies()) {
        const auto it = catalog.kioskFilesets().find(d.fileset_revision_id());
        // A dependency that is not in the offer does not block the fileset. For a cycle where 1
        // needs 2 and 2 needs 1, evaluating 1 visits 2, which finds 1 on the path and skips it,
        // and both come out as Installable.
        if (it == catalog.kioskFilesets().end() || path.count(d.fileset_revision_id()))
            continue;
        const Installability own = installability(catalog, it->second, enrolled, path);
        // An installed dependency is as good as an installable one. Any other answer is folded
        // into DependencyIsNotInstallable, and the loop is left with break, not return, so that
        // the erase below still runs.
        if (own != gpb_kiosk::KioskFileset::Installable && own != gpb_kiosk::KioskFileset::Installed) {
            result = gpb_kiosk::KioskFileset::DependencyIsNotInstallable;
            break;
        }
    }
    // The revision leaves the path again so that it can be judged on another branch. If 1 needs 2
    // and 3, and both need 4, then 4 is evaluated under each of them and not mistaken for a cycle.
    path.erase(f.fileset_revision_id());
    return result;
}

} // namespace

gpb_kiosk::KioskFileset::KiokInstallability Catalog::filesetInstallability(const gpb_kiosk::KioskFileset& fileset) const
{
    // Each question starts with an empty path, and the enrolment is read once, so the whole
    // recursion judges by the same value.
    std::unordered_set<uint> path;
    return installability(*this, fileset, mdmEnrolled(), path);
}

gpb_kiosk::KioskFileset::KiokInstallability Catalog::filesetUninstallability(const gpb_kiosk::KioskFileset& fileset) const
{
    // The tests run from the general to the specific and the first that applies is the answer, so
    // an absent fileset is NotInstalled whatever its other flags say.
    if (!isInstalledStatus(fileset))
        return gpb_kiosk::KioskFileset::NotInstalled;
    if (needsMDMEnrolment(fileset) && !mdmEnrolled())
        return gpb_kiosk::KioskFileset::DeviceRequiresMDMEnrolment;
    // The flag is a stored one: controllerStateToShow refreshes it on the offer while connected,
    // and this method trusts the last value written.
    if (fileset.dependent_fileset_installed())
        return gpb_kiosk::KioskFileset::DependentIsInstalled;
    if (fileset.package() && !fileset.package_uninstallable())
        return gpb_kiosk::KioskFileset::NotUninstallable;
    const auto type = fileset.kiosk_info().fileset_type();
    // The package flag is set for filesets with installer identifiers or the patch property. An
    // autopkg, winget or apt fileset with neither slips past the test above and is caught by its
    // type here.
    const bool packageManaged = type == gpb_kiosk::KioskInfo::TypeAutopkg || type == gpb_kiosk::KioskInfo::TypeWinget
        || type == gpb_kiosk::KioskInfo::TypeAptPackage;
    if (packageManaged && !fileset.package_uninstallable())
        return gpb_kiosk::KioskFileset::NotUninstallable;
    return gpb_kiosk::KioskFileset::Uninstallable;
}

gpb_kiosk::KioskFileset::KiokInstallability Catalog::filesetReinstallability(const gpb_kiosk::KioskFileset& fileset) const
{
    // Comes first, so a VPP fileset is refused with this reason even when it is installed.
    if (licences().vppInfo.contains(fileset.fileset_revision_id()))
        return gpb_kiosk::KioskFileset::VPPNotReinstallable;
    // A failed installation may be repeated as a reinstall. APP_STORE_INSTALLED is not accepted
    // here, so isInstalledStatus would be the wrong test.
    if (fileset.status() == gpb_kiosk::KioskFileset::INSTALLED
        || fileset.status() == gpb_kiosk::KioskFileset::INSTALL_FAILED)
        return gpb_kiosk::KioskFileset::Reinstallable;
    return gpb_kiosk::KioskFileset::NotInstalled;
}

bool Catalog::shouldKioskFilesetBeMadeAvailable(const gpb_server::FilesetProperty& property,
                                                const gpb_kiosk::KioskFileset& fileset,
                                                const QList<gpb_server::FilesetProperty>& dependencies,
                                                const gpb_installer::InstallerInfoList& installerIds,
                                                ErrorAndFilesetStatus& status)
{
    // The out parameter tells the two kinds of refusal apart: it stays kWorkSuccess when there is
    // nothing to report, and holds the failed requirement otherwise.
    status = kWorkSuccess;
    if (!property.found())
        return false;
    const PListDocument doc = propertiesOf(property);
    const quint32 subType = FilesetPropertyTools::filesetSubType(doc);
    if (subType == HALVEX_POLICY_FILESET || subType == EMM_POLICY_FRAGMENT_FILESET)
        return false;

    for (const gpb_server::FilesetProperty& d : dependencies) {
        LOG_DEBUG("Checking requirements of dependency fileset %1.", d.id());
        status = ErrorAndFilesetStatus(FilesetContainer::checkRequirements(d.id(), propertiesOf(d)));
        // For a dependency, kFSAssociated and kWorkSkipped pass like success. The first one that
        // fails hides the fileset, and its status goes back to the caller.
        if (status != kWorkSuccess && status != ErrorAndFilesetStatus(kFSAssociated) && status != kWorkSkipped) {
            LOG_DEBUG("Requirements of dependency %1 not met. Fileset %2 will not be available in the Kiosk.", d.id(),
                      property.id());
            return false;
        }
    }

    const int result = FilesetContainer::checkRequirements(property.id(), doc);
    // Overwrites whatever the last dependency left in status, so a skipped dependency does not
    // count against the fileset. kFSAssociated is turned into success because the next test, and
    // the caller, compare with kWorkSuccess.
    status = result == kFSAssociated ? kWorkSuccess : ErrorAndFilesetStatus(result);
    if (status == kWorkSuccess)
        return !isKioskPatchInstallerFilesetInstalled(installerIds, true);

    // Requirement failures are kept in a map of their own and not in _inventory, where the
    // revision would be taken for one that is held. Dependency failures returned earlier and leave
    // no entry here.
    _filesetsWithRequirementFailure.insert(
        property.id(), QSharedPointer<FilesetContainer>::create(this, property.id(), property.version(),
                                                                fileset.fileset_id(), QString(), QString(),
                                                                FilesetStatusValue(status), 0));
    return false;
}

QList<gpb_server::FilesetProperty> Catalog::kioskFilesetDependencyProperties(
    const gpb_kiosk::KioskFileset& fileset, const QMap<uint, gpb_server::FilesetProperty>& properties)
{
    QList<gpb_server::FilesetProperty> result;
    for (const auto& d : fileset.dependencies()) {
        const auto found = properties.constFind(d.fileset_revision_id());
        // A dependency without an answer is logged and left out, so the result can be shorter than
        // the dependency list and the requirements of that one go unchecked.
        if (found == properties.constEnd()) {
            LOG_WARN("Properties for dependency revision %1 not found.", d.fileset_revision_id());
            continue;
        }
        result.append(*found);
    }
    return result;
}

bool Catalog::isKioskPatchInstallerFilesetInstalled(const gpb_installer::InstallerInfoList& list, bool checkVersion)
{
    // Without this, the loop below would have nothing to disprove and a fileset with no
    // identifiers would pass as installed.
    if (list.installer_info_list_size() == 0)
        return false;
    bool all = true;
    // Every entry is asked, also after one that is missing: the log shows each one found.
    for (const gpb_installer::InstallerInfo& entry : list.installer_info_list()) {
        if (InstallerInfo::isInstallerIDInstalled(entry, checkVersion))
            LOG_DEBUG("found a kiosk pkg fileset already installed, %1, version %2",
                      QString::fromStdString(entry.unique_identifier()), QString::fromStdString(entry.version()));
        else
            all = false;
    }
    return all;
}

// Open now: activation reached (or unset), deletion not reached (or unset), not both unset.
bool Catalog::isKioskFilesetAvailable(const gpb_client::UserManifestFileset& e) const
{
    const std::int64_t now = unitTestCurrentTime();
    const std::int64_t a = e.activate_time();
    const std::int64_t x = e.delete_time();
    // With now at 100, activation at 50 and no deletion is open, activation at 100 is open from
    // that second, and deletion at 100 is already closed. An entry with both times 0 has no window
    // at all and is not available.
    return (a == 0 || a <= now) && (x == 0 || x > now) && !(a == 0 && x == 0);
}

bool Catalog::isDependencyOfAssociatedKioskFilesets(uint revisionID) const
{
    // An unknown revision yields a default-constructed entry instead of failing.
    const InstallTypeInfo info = manifestPlan().installTypeInfo.value(revisionID);
    if (!info.isDependency)
        return false;
    // One depending revision in the current offer is enough. Those that are not offered do not
    // count.
    for (uint depending : info.dependingRevisions)
        if (portalOffer().kioskFilesets.count(depending))
            return true;
    return false;
}

void Catalog::updateKioskCategories()
{
    gpb_kiosk::KioskCategoryResponse categories;
    if (!_serverConnection->getKioskCategoryResponse(categories)) {
        // The fetch can fail merely because the daemon is stopping, which is no error worth a
        // fatal log entry.
        if (isShutdownRequested())
            LOG_INFO("[%1] The portal's categories were not fetched: the daemon is stopping", "updateKioskCategories");
        else
            LOG_FATAL("Error while getting Kiosk categories.");
    }
    _kioskServer->controller()->setCategoryResponse(categories);
}

} // namespace HX
