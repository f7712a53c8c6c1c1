// Manifest processing: the manifest files of the current model are read, merged into one map
// of revision ID to manifest entry, trimmed by conflict resolution, turned into work-list
// entries, and whatever the manifests no longer name is brought back in line.
#include "QtClient/catalog/Catalog.h"
#include "QtClient/catalog/CatalogState.h"

#include "QtClient/fileset/StatusMeaning.h"
#include "QtClient/server/ClientFingerprint.h"
#include "QtClient/kiosk/KioskServerController.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/server/ServerConnection.h"
#include "QtClient/status/StatusServer.h"
#include "QtClient/status/StatusTexts.h"

#include "core/foundation/FilesetPropertyKeys.h"
#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/FileSystem.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/foundation/MachineIdentity.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/SystemRoot.h"
#include "core/transport/GPBUtilities.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <map>
#include <set>

namespace HX {

namespace {

constexpr uint kRemoteWipeRevision = 66;
constexpr quint64 kAnyUserManifest = 101;
constexpr std::int64_t kOpenEnd = std::numeric_limits<std::int64_t>::max();

PrefManager* prefs() { return HXSingleton<PrefManager>::instance(); }

bool inventoryOnly() { return prefs()->managementMode == HXIClient::EManagement_mode::InventoryOnly; }

QString runningText() { return QCoreApplication::translate("HX::Catalog", "Running"); }

// C beats F: smaller distance, then larger association.
template <typename T>
bool beats(const T& c, const T& f)
{
    return c.distance_to_target() < f.distance_to_target()
        || (c.distance_to_target() == f.distance_to_target() && c.association_id() > f.association_id());
}

void queueSingleApply(std::deque<gpb_client::UserManifestSingleApplyDDMConfig>& queue,
                      const gpb_client::UserManifestSingleApplyDDMConfig& c)
{
    if (queue.empty()) {
        queue.push_front(c);
        return;
    }
    const auto& front = queue.front();
    if (beats(c, front)) {
        if (front.fileset_id() == c.fileset_id())
            queue.pop_front();
        queue.push_front(c);
        return;
    }
    for (const auto& queued : queue)
        if (queued.fileset_id() == c.fileset_id())
            return;
    queue.push_back(c);
}

bool isLicenceError(int status) { return statusMeaning(status).licenceError; }
bool isSettledLicenceStatus(int status) { return statusMeaning(status).settlesLicence; }
bool isFailedRequirementStatus(int status) { return statusMeaning(status).failedRequirement; }

QString text(const std::string& s) { return QString::fromStdString(s); }

} // namespace

// ---- reading ----

bool Catalog::loadManifestFile(const QString& path, gpb_client::UserManifest& manifest)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LOG_FATAL("Cannot open manifest file for reading: %1", path);
        return false;
    }
    const auto status = GPBUtilities::readMessageFromDevice(&file, manifest, true, 30000, GPBUtilities::kNoMaxSize);
    file.close();
    return status == GPBUtilities::MessageRead && manifest.IsInitialized();
}

bool Catalog::loadManifestFiles(const QList<QString>& paths, LoadedManifests& loaded)
{
    for (const QString& path : paths) {
        gpb_client::UserManifest manifest;
        if (!loadManifestFile(path, manifest) || !manifest.IsInitialized())
            return false;
        loaded.emplace_back(path, std::move(manifest));
    }
    return true;
}

void Catalog::loadDeploymentExclusions(const LoadedManifests& loaded)
{
    for (const auto& [path, manifest] : loaded)
        for (const quint64 deployment : manifest.excluded_deployments())
            manifestPlan().excludedDeployments.insert(deployment);
}

bool Catalog::processManifest(ManifestMap& map, const std::pair<QString, gpb_client::UserManifest>& loaded,
                              std::deque<gpb_client::UserManifestSingleApplyDDMConfig>& queue, bool isNewManifest,
                              int* modelNumber)
{
    const char* op = "processManifest";
    const QString& path = loaded.first;
    const gpb_client::UserManifest& manifest = loaded.second;
    LOG_DEBUG("[%1] Process manifest file: %2", op, path);
    if (!manifest.IsInitialized()) {
        LOG_INFO("[%1] Invalid User Manifest file found (%2)", op, path);
        StatusServer::instance()->setStatusText(runningText());
        return false;
    }
    if (modelNumber)
        *modelNumber = manifest.model_number();
    LOG_DEBUG("[%1] Model Number: %2", op, manifest.model_number());
    if (quint64(fileState().userID) != manifest.user_id()
        && !path.contains(PathTool::existingSmartFilterNewManifestFilePrefix)
        && manifest.user_id() != kAnyUserManifest) {
        LOG_INFO(
            "[%1] Invalid User Manifest file found %2, user ID = %3, ID in Manifest = %4. Manifest deleted, update "
            "the model to get this client working",
            op, path, quint64(fileState().userID), static_cast<quint64>(manifest.user_id()));
        FileSystem::deleteFileAtPath(path);
        StatusServer::instance()->setStatusText(runningText());
        return false;
    }
    if (isNewManifest && fileState().modelNumber != manifest.model_number())
        LOG_INFO("[%1] Model version is %2", op, manifest.model_number());
    const QString baseName = QFileInfo(path).completeBaseName();
    LOG_INFO("[%1] Number of filesets: %2 (%3)", op, manifest.filesets_size(), baseName);
    for (const auto& e : manifest.filesets()) {
        if (e.has_deployment_id() && manifestPlan().excludedDeployments.count(e.deployment_id())) {
            LOG_DEBUG("[%1] skipping the fileset:%2, revision:%3 because is excluded from deployment:%4", op, e.id(),
                      e.revision_id(), static_cast<quint64>(e.deployment_id()));
            continue;
        }
        if (e.applink_id() != 0 && !getIsVPPCapable()) {
            LOG_DEBUG("[%1] skipping the App Store fileset:%2, revision:%3 on a non VPP capable platform", op, e.id(),
                      e.revision_id());
            continue;
        }
        LOG_DEBUG("[%1] Fileset ID %2, revision ID %3, LicenseAssignment %4, AppLinkType %5", op, e.id(),
                  e.revision_id(), static_cast<int>(e.license_assignment()), e.applink_type());
        if (e.revision_id() == kRemoteWipeRevision) {
            executeRemoteWipe();
            continue;
        }
        auto found = map.find(e.revision_id());
        if (found == map.end()) {
            map.insert(e.revision_id(), e);
            continue;
        }
        if (beats(e, *found)) {
            *found = e;
            LOG_INFO("[%1] Association to %2 from manifest %3 superseded another association to the same revision.",
                     op, FilesetContainer::getLogDescription(e, true), path);
        } else {
            LOG_INFO("[%1] Association to %2 from manifest %3 was superseded by another association to the same "
                     "revision .",
                     op, FilesetContainer::getLogDescription(e, true), path);
        }
    }
    LOG_INFO("[%1] Number of restrictions: %2 (%3)", op, manifest.restrictions_size(), baseName);
    for (const auto& r : manifest.restrictions())
        LOG_DEBUG("[%1] Restriction %2, fileset ID %3, revision ID %4, version %5", op, text(r.bundle_id()),
                  r.fileset_id(), r.fileset_revision_id(), r.fileset_version());
    for (const auto& c : manifest.single_apply_configs())
        queueSingleApply(queue, c);
    return true;
}

void Catalog::addExcludedFileset(uint revisionID, const QSharedPointer<FilesetContainer>& fileset)
{
    manifestPlan().excludedFilesets.insert(revisionID, fileset);
}

bool Catalog::processManifests(ManifestMap& map, const LoadedManifests& loaded, bool& newManifestSeen,
                               bool& newManifestPathSeen, int* modelNumber)
{
    loadDeploymentExclusions(loaded);
    std::deque<gpb_client::UserManifestSingleApplyDDMConfig> queue;
    for (const auto& item : loaded) {
        const QString& path = item.first;
        const bool isNew = path.contains(QLatin1String("newUserManifest"))
            || path.contains(PathTool::existingNewManifestFilePrefix);
        if (isNew)
            newManifestSeen = true;
        if (path == PathTool::newUserManifestPath())
            newManifestPathSeen = true;
        // The model number is the user manifest's: a smart-filter manifest read after it
        // must not replace it, or the stored manifest would be filed under a wrong number.
        if (!processManifest(map, item, queue, isNew, isNew ? modelNumber : nullptr))
            return false;
        for (const auto& e : item.second.filesets()) {
            if (!e.has_deployment_id() || !manifestPlan().excludedDeployments.count(e.deployment_id()))
                continue;
            auto excluded = QSharedPointer<FilesetContainer>::create(
                this, e.revision_id(), e.version(), e.id(), text(e.fileset_name()), text(e.fileset_revision_name()),
                static_cast<FilesetStatusValue>(299), static_cast<long>(unitTestCurrentTime()));
            excluded->associationId = e.association_id();
            excluded->distanceToTarget = e.distance_to_target();
            addExcludedFileset(e.revision_id(), excluded);
        }
    }
    if (!queue.empty()) {
        const auto& f = queue.front();
        gpb_client::UserManifestFileset entry;
        entry.set_revision_id(f.fileset_revision_id());
        entry.set_version(f.fileset_version());
        entry.set_id(f.fileset_id());
        entry.set_distance_to_target(f.distance_to_target());
        entry.set_association_id(f.association_id());
        if (f.has_deployment_id())
            entry.set_deployment_id(f.deployment_id());
        map.insert(f.fileset_id(), entry);
        queue.pop_front();
    }
    manifestPlan().supersededDDMRevisions.clear();
    for (const auto& c : queue)
        manifestPlan().supersededDDMRevisions.insert(c.fileset_id(),
                                                     qMakePair(c.fileset_version(), c.association_id()));
    return true;
}

// ---- the pass ----

// What the portal offered and held before a pass: the pass compares against it afterwards.
struct Catalog::ManifestPassBefore {
    std::unordered_set<uint> offer;
    std::unordered_set<uint> notAvailable;
    QHash<uint, uint> portalInstalled;
    std::set<uint> offeredNotHeld;
    std::unordered_set<uint> dropped;
};

Catalog::ManifestPassBefore Catalog::snapshotPortalState()
{
    ManifestPassBefore before;
    for (const auto& [key, value] : portalOffer().kioskFilesets)
        before.offer.insert(key);
    for (const auto& [key, value] : portalOffer().kioskFilesetsNotAvailable)
        before.notAvailable.insert(key);

    for (const auto& [key, offered] : portalOffer().kioskFilesets) {
        const uint r = offered.fileset_revision_id();
        if (_inventory.contains(r))
            before.portalInstalled.insert(offered.fileset_id(), r);
        else
            before.offeredNotHeld.insert(r);
    }
    for (const uint r : portalOffer().filesetsInstalledViaKiosk) {
        uint filesetID = 0;
        if (const auto held = _inventory.value(r)) {
            filesetID = held->filesetId;
        } else {
            const auto downloads = getAllActions(r, ActionType::downloadFiles);
            if (downloads.isEmpty())
                continue;
            filesetID = downloads.first()->filesetID;
        }
        if (!before.portalInstalled.contains(filesetID))
            before.portalInstalled.insert(filesetID, r);
    }
    return before;
}

// Forgets what the last pass derived from the manifests; the licences and conflict drops it
// held are kept in the snapshot for the comparisons afterwards.
void Catalog::clearPassState(ManifestPassBefore& before)
{
    portalOffer().kioskFilesets.clear();
    portalOffer().kioskFilesetsNotAvailable.clear();
    manifestPlan().installTypeInfo.clear();
    _dependenciesDB.clear();
    manifestPlan().excludedDeployments.clear();
    manifestPlan().excludedFilesets.clear();
    licences().previousVppFilesets.clear();
    for (auto it = licences().vppInfo.cbegin(); it != licences().vppInfo.cend(); ++it)
        licences().previousVppFilesets.insert(it.key());
    portalOffer().revisionsSelectedByDefault.clear();
    for (auto it = manifestPlan().droppedInConflictRevisions.cbegin();
         it != manifestPlan().droppedInConflictRevisions.cend(); ++it)
        before.dropped.insert(it.key());
    manifestPlan().droppedInConflictRevisions.clear();
    manifestPlan().revisionRanks.clear();
}

bool Catalog::loadAndMerge(const QList<QString>& paths, ManifestMap& merged, bool& newManifestSeen,
                           bool& newManifestPathSeen, int& modelNumber)
{
    LoadedManifests loaded;
    if (!loadManifestFiles(paths, loaded))
        return false;
    if (!processManifests(merged, loaded, newManifestSeen, newManifestPathSeen, &modelNumber))
        return false;
    resolveConflictingActivationPeriods(merged);
    return true;
}

// Licences no longer assigned: the ones this client took are given back, and the records go.
void Catalog::returnUnassignedLicences()
{
    for (const uint r : std::set<uint>(licences().previousVppFilesets.begin(), licences().previousVppFilesets.end())) {
        if (const FilesetContainerPtr held = _inventory.value(r);
            held && clientAssociates(FilesetPropertyTools::getIOSAppLinkType(held->properties())))
            deleteLicenseAssociation(r, HXSingleton<ClientFingerprint>::instance()->getMachineFingerprint());
        licences().vppInfo.remove(r);
    }
}

// Held revisions no longer assigned.
void Catalog::dropUnassignedRevisions(const std::unordered_set<uint>& assigned, bool invOnly)
{
    std::unordered_set<uint> pendingActivation;
    for (const auto& action : workList().worklist)
        if (action->type == ActionType::activateFiles)
            pendingActivation.insert(action->filesetRevisionID);
    for (auto it = _inventory.cbegin(); it != _inventory.cend(); ++it) {
        const uint r = it.key();
        const auto& held = it.value();
        const bool critical = held->isCritical();
        if (invOnly && !critical)
            continue;
        bool isProtected = pendingActivation.count(r) > 0;
        bool staysForPortalDependent = false;
        if (!isProtected) {
            std::unordered_set<uint> dependents;
            _dependenciesDB.getDepending(r, dependents);
            bool lastAnswer = false;
            for (const uint d : dependents) {
                lastAnswer = pendingActivation.count(d) > 0;
                if (lastAnswer && portalOffer().kioskFilesets.count(d)) {
                    staysForPortalDependent = true;
                    break;
                }
            }
            isProtected = lastAnswer;
        }
        if (staysForPortalDependent || assigned.count(r))
            continue;
        if (portalOffer().kioskFilesets.count(r) && (isLicenceError(held->status) || isProtected))
            continue;
        if (manifestPlan().SUFilesets.count(r))
            continue;
        workList().fullStatusNeeded = true;
        addActionToWorklist(0, QByteArray(), ActionType::deleteFiles, r, 0, held->filesetId, critical, held->name,
                            held->revisionName, {}, 0, 0, true, 0);
    }
}

// Failed requirements no longer assigned; true when any went.
bool Catalog::dropUnassignedRequirementFailures(const std::unordered_set<uint>& assigned, bool invOnly)
{
    bool failedRequirementRemoved = false;
    for (const uint r : _filesetsWithRequirementFailure.keys()) {
        const auto failed = _filesetsWithRequirementFailure.value(r);
        if (invOnly && !failed->isCritical())
            continue;
        if (!assigned.count(r) && !portalOffer().kioskFilesets.count(r) && !manifestPlan().SUFilesets.count(r)) {
            _filesetsWithRequirementFailure.remove(r);
            failedRequirementRemoved = true;
        }
    }
    return failedRequirementRemoved;
}

void Catalog::reportStatusChanges(const ManifestPassBefore& before, const QHash<uint, FilesetStatusValue>& statuses)
{
    for (auto it = manifestPlan().droppedInConflictRevisions.cbegin();
         it != manifestPlan().droppedInConflictRevisions.cend(); ++it) {
        if (before.dropped.count(it.key()))
            continue;
        const auto status = static_cast<FilesetStatusValue>(it->conflictRevisions.contains(it.key()) ? 24 : 137);
        sendFilesetStatus(status, it.key(), 0, 0, 0, __FILE__, __LINE__);
    }
    for (const uint r : before.offeredNotHeld) {
        if (portalOffer().kioskFilesets.count(r) || portalOffer().kioskFilesetsNotAvailable.count(r))
            continue;
        if (!isDependencyOfAssociatedKioskFilesets(r))
            sendFilesetStatus(kFSDeleted, r, 0, 0, 0, __FILE__, __LINE__);
    }
    for (const uint r : std::set<uint>(before.notAvailable.begin(), before.notAvailable.end()))
        if (!portalOffer().kioskFilesetsNotAvailable.count(r) && !statuses.contains(r))
            sendFilesetStatus(kFSDeleted, r, 0, 0, 0, __FILE__, __LINE__);
    for (const auto& [key, entry] : portalOffer().kioskFilesetsNotAvailable)
        if (!before.notAvailable.count(key))
            sendFilesetStatus(static_cast<FilesetStatusValue>(26), key, 0, 0, 0, __FILE__, __LINE__);
    QList<uint> keys = statuses.keys();
    std::sort(keys.begin(), keys.end());
    for (const uint r : keys)
        sendFilesetStatus(statuses.value(r), r, 0, 0, 0, __FILE__, __LINE__);
}

// Actions no longer wanted; a critical held revision is deleted in their place.
void Catalog::dropUnwantedActions(const std::unordered_set<uint>& assigned)
{
    std::map<uint, std::shared_ptr<ActionContainer>> deletions;
    const auto snapshot = workList().worklist;
    for (const auto& a : snapshot) {
        switch (a->type) {
        case ActionType::checkRequirements:
        case ActionType::downloadFiles:
        case ActionType::activateFiles:
        case ActionType::updateFileset:
        case ActionType::updateFilesetDependencies:
            break;
        default:
            continue;
        }
        const uint r = a->filesetRevisionID;
        if (assigned.count(r) || portalOffer().kioskFilesets.count(r) || manifestPlan().SUFilesets.count(r))
            continue;
        const auto held = _inventory.value(r);
        if (held && held->isCritical() && !deletions.count(r))
            deletions[r] = std::make_shared<ActionContainer>(0, ActionType::deleteFiles, r, a->version, a->filesetID,
                                                             a->name, a->revisionName, QList<ActionDependency>(),
                                                             true, 0, 0, 0, QByteArray());
        removeActionFromWorklist(a);
    }
    for (const auto& [r, action] : deletions)
        _addActionToWorklist(action);
    sortWorklist();
}

// A new manifest at a new path: its model number is taken and the file stored under it.
void Catalog::adoptNewModelNumber(int modelNumber)
{
    fileState().modelNumber = modelNumber;
    Q_EMIT newModelNumber(static_cast<uint>(fileState().modelNumber));
    const QString fresh = PathTool::newUserManifestPath();
    const QString stored = PathTool::existingManifestPathForModelNumber(static_cast<quint32>(fileState().modelNumber));
    if (FileSystem::moveFileAndOverwrite(fresh, stored)) {
        for (QString& p : manifestPlan().manifestPaths)
            p.replace(fresh, stored, Qt::CaseSensitive);
    }
}

bool Catalog::processManifestFiles(const QList<QString>& paths)
{
    const char* op = "processManifestFiles";
    LOG_DEBUG("[%1] Manifest files: %2", op, QStringList(paths).join(QStringLiteral(", ")));
    ManifestPassBefore before = snapshotPortalState();
    clearPassState(before);

    ManifestMap merged;
    bool newManifestSeen = false;
    bool newManifestPathSeen = false;
    int modelNumber = 0;
    if (!loadAndMerge(paths, merged, newManifestSeen, newManifestPathSeen, modelNumber))
        return false;
    std::unordered_set<uint> assigned;
    QHash<uint, FilesetStatusValue> statuses;
    createWorklistEntries(merged, assigned, before.portalInstalled, statuses);

    returnUnassignedLicences();
    const bool invOnly = inventoryOnly();
    dropUnassignedRevisions(assigned, invOnly);
    const bool failedRequirementRemoved = dropUnassignedRequirementFailures(assigned, invOnly);
    reportStatusChanges(before, statuses);
    dropUnwantedActions(assigned);

    if (newManifestSeen && newManifestPathSeen)
        adoptNewModelNumber(modelNumber);
    saveCatalog();
    manifestPlan().manifestFilesetRevisionRecords.swap(merged);
    manifestPlan().manifestRecordsPopulated = true;
    updateKioskCategories();
    updateKioskFilesetsWithProperties();
    StatusServer::instance()->setStatusText(StatusTexts::running());
    if (fileState().modelNumber >= 3)
        deleteObsoleteUserManifests(static_cast<uint>(fileState().modelNumber - 2));
    std::unordered_set<uint> offerNow;
    for (const auto& [key, value] : portalOffer().kioskFilesets)
        offerNow.insert(key);
    if (offerNow != before.offer)
        manifestPlan().filesetSetChanged = true;
    if (failedRequirementRemoved && !workList().fullStatusNeeded) {
        LOG_INFO("Sending full status update due to filesets with failed requirements not in the manifest.");
        sendFullStatus();
    }
    return true;
}

void Catalog::deleteObsoleteUserManifests(uint count)
{
    for (uint n = count; n >= 1; --n)
        FileSystem::deleteFileAtPath(PathTool::existingManifestPathForModelNumber(n));
}

// ---- activation-period conflicts ----

namespace {

// The order entries take their turn in: nearest to target first, then the newer association.
QList<uint> orderedKeys(const Catalog::ManifestMap& map)
{
    struct Key {
        uint distance, association, revision;
    };
    std::vector<Key> keys;
    keys.reserve(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        keys.push_back({it->distance_to_target(), it->association_id(), it.key()});
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        return a.distance < b.distance || (a.distance == b.distance && a.association > b.association);
    });
    QList<uint> order;
    order.reserve(map.size());
    for (const Key& k : keys)
        order.append(k.revision);
    return order;
}

// Every pair of entries that name a revision of the same fileset, both ways round.
QHash<uint, QList<Catalog::ConflictInfo>> findConflicts(const Catalog::ManifestMap& map)
{
    const QList<uint> ascending = map.keys();
    // Footprints by position in ascending order; pairs are found through the entries that
    // share a fileset, not by comparing every pair.
    std::vector<QMap<uint, uint>> footprints;
    footprints.reserve(ascending.size());
    QHash<uint, std::vector<qsizetype>> byFileset;
    for (qsizetype i = 0; i < ascending.size(); ++i) {
        const auto& e = *map.constFind(ascending[i]);
        QMap<uint, uint> fp;
        fp.insert(e.id(), e.revision_id());
        for (const auto& d : e.dependencies())
            fp.insert(d.fileset_id(), d.fileset_revision_id());
        for (auto f = fp.cbegin(); f != fp.cend(); ++f)
            byFileset[f.key()].push_back(i);
        footprints.push_back(std::move(fp));
    }
    QHash<uint, QList<Catalog::ConflictInfo>> conflicts;
    for (qsizetype i = 0; i < ascending.size(); ++i) {
        const uint a = ascending[i];
        const auto& fa = footprints[size_t(i)];
        std::set<qsizetype> partners;
        for (auto f = fa.cbegin(); f != fa.cend(); ++f)
            for (const qsizetype j : byFileset.value(f.key()))
                if (j > i)
                    partners.insert(j);
        for (const qsizetype j : partners) {
            const uint b = ascending[j];
            const auto& fb = footprints[size_t(j)];
            for (auto f = fa.cbegin(); f != fa.cend(); ++f) {
                const auto theirs = fb.constFind(f.key());
                if (theirs == fb.cend())
                    continue;
                conflicts[a].append({b, f.value(), theirs.value()});
                conflicts[b].append({a, theirs.value(), f.value()});
            }
        }
    }
    return conflicts;
}

std::int64_t rawStart(const gpb_client::UserManifestFileset& e)
{
    return std::max<std::int64_t>(e.download_time(), e.activate_time());
}

std::int64_t periodEnd(const gpb_client::UserManifestFileset& e)
{
    std::int64_t v = e.passive_time() != 0 ? e.passive_time() : kOpenEnd;
    if (e.delete_time() != 0 && e.delete_time() < v)
        v = e.delete_time();
    return v;
}

// How one entry's turn against the entries accepted before it ended.
struct Turn {
    bool accepted = false;
    // (own revision, exact) for each way the entry was refused.
    std::vector<std::pair<uint, bool>> drops;
};

// Fits the entry's period around the accepted entries it conflicts with: moved, shortened,
// taken over, or refused.
Turn takeTurn(gpb_client::UserManifestFileset& e, const QList<Catalog::ConflictInfo>& conflicts,
              const Catalog::ManifestMap& map, const std::unordered_set<uint>& accepted,
              const QHash<uint, QList<Catalog::ActivationPeriod>>& windows, std::int64_t now)
{
    auto start = [&](const gpb_client::UserManifestFileset& x) { return std::max(rawStart(x), now); };
    Turn turn;
    auto drop = [&](uint own, bool exact) { turn.drops.emplace_back(own, exact); };
    bool skip = false;
    bool turnEnded = false;
    for (const Catalog::ConflictInfo& c : conflicts) {
        if (!accepted.count(c.otherRevisionID))
            continue;
        const auto& o = *map.constFind(c.otherRevisionID);
        const std::int64_t eRaw = rawStart(e), eStart = start(e), eEnd = periodEnd(e);
        const std::int64_t oRaw = rawStart(o), oStart = start(o), oEnd = periodEnd(o);
        if (c.ownRevisionID == c.theirRevisionID) {
            if (c.otherRevisionID != c.ownRevisionID)
                continue;
            if (oStart == eStart && oEnd == eEnd)
                continue;
            if (eRaw <= oStart && oEnd <= eEnd) {
                e.set_activate_time(o.activate_time());
                e.set_passive_time(o.passive_time());
                e.set_delete_time(o.delete_time());
                break;
            }
            drop(c.ownRevisionID, true);
            turnEnded = true;
            break;
        }
        if (oRaw <= eStart && eEnd <= oEnd) {
            skip = true;
            if (!e.kiosk())
                drop(c.ownRevisionID, false);
            continue;
        }
        if (e.kiosk() && o.kiosk()) {
            e.set_activate_time(o.activate_time());
            e.set_delete_time(o.delete_time());
            continue;
        }
        bool inside = false;
        for (const Catalog::ActivationPeriod& w : windows.value(o.id()))
            inside = inside || (w.start <= eStart && eEnd <= w.end);
        if (inside) {
            if (!e.kiosk())
                drop(c.ownRevisionID, false);
            turnEnded = true;
            break;
        }
        if (skip) {
            turnEnded = true;
            break;
        }
        const bool covers = eRaw <= oStart && oEnd <= eEnd;
        auto moveBehind = [&] {
            e.set_activate_time(covers ? oEnd + 1 : std::max<std::int64_t>(e.activate_time(), oEnd + 1));
            skip = false;
        };
        if (oRaw <= now) {
            if (eEnd <= oEnd) {
                skip = true;
                if (!e.kiosk())
                    drop(c.ownRevisionID, false);
            } else {
                moveBehind();
            }
        } else if (oStart <= eStart || static_cast<std::uint64_t>(oStart - eStart) < 30) {
            if (eEnd <= oEnd)
                skip = false;
            else
                moveBehind();
        } else {
            skip = false;
            if (e.kiosk()) {
                e.set_delete_time(oStart - 1);
            } else if (eEnd == oEnd) {
                e.set_passive_time(oStart - 2);
                e.set_delete_time(oStart - 1);
            } else if (covers) {
                e.set_passive_time(oStart - 1);
            } else {
                const std::int64_t passive = std::min<std::int64_t>(oStart - 2, eEnd);
                e.set_passive_time(passive);
                e.set_delete_time(passive + 1);
            }
        }
    }
    turn.accepted = !turnEnded && !skip;
    return turn;
}

// Entries of associations that had no entry accepted go, except the portal's.
void dropRefused(Catalog::ManifestMap& map, const std::unordered_set<uint>& acceptedAssociations)
{
    for (auto it = map.begin(); it != map.end();) {
        if (!acceptedAssociations.count(it->association_id()) && !it->kiosk())
            it = map.erase(it);
        else
            ++it;
    }
}

} // namespace

// Gives each entry its turn in order, records the refused ones and ranks the accepted; the
// associations that kept an entry.
std::unordered_set<uint> Catalog::acceptInOrder(ManifestMap& map, const QList<uint>& order,
                                                const QHash<uint, QList<ConflictInfo>>& conflicts, std::int64_t now)
{
    const char* op = "resolveConflictingActivationPeriods";
    uint rank = static_cast<uint>(map.size());
    std::unordered_set<uint> accepted;
    std::unordered_set<uint> acceptedAssociations;
    QHash<uint, QList<ActivationPeriod>> windows;
    for (const uint k : order) {
        gpb_client::UserManifestFileset& e = *map.find(k);
        LOG_TRACE("%1, processing record %2", op, FilesetContainer::getLogDescription(e, true));
        const ActivationPeriod period{std::max(rawStart(e), now), periodEnd(e)};
        const Turn turn = takeTurn(e, conflicts.value(k), map, accepted, windows, now);
        for (const auto& [own, exact] : turn.drops) {
            auto& row = manifestPlan().droppedInConflictRevisions[k];
            row.associationID = e.association_id();
            row.conflictRevisions.insert(own, exact);
        }
        if (!turn.accepted)
            continue;
        windows[e.id()].append(period);
        manifestPlan().revisionRanks.insert(k, rank--);
        accepted.insert(k);
        acceptedAssociations.insert(e.association_id());
    }
    return acceptedAssociations;
}

void Catalog::resolveConflictingActivationPeriods(ManifestMap& map)
{
    const char* op = "resolveConflictingActivationPeriods";
    const QList<uint> order = orderedKeys(map);
    const QHash<uint, QList<ConflictInfo>> conflicts = findConflicts(map);
    LOG_TRACE("%1, calculateConflictList passed", op);
    const std::unordered_set<uint> acceptedAssociations = acceptInOrder(map, order, conflicts, unitTestCurrentTime());
    LOG_TRACE("%1, revision processing passed", op);
    dropRefused(map, acceptedAssociations);
    LOG_TRACE("%1, completed", op);
}

// ---- work-list entries ----

// What one walk over the merged entries carries from entry to entry.
struct Catalog::EntryWalk {
    const ManifestMap& merged;
    const QHash<uint, uint>& portalInstalled;
    QHash<uint, FilesetStatusValue>& statuses;
    const bool invOnly;
    std::unordered_set<uint> nonPortalFilesets;
    std::unordered_set<uint> portalFilesetsTaken;
};

// The revisions with no action on the work list as the walk begins.
std::unordered_set<uint> Catalog::revisionsWithoutActions(const ManifestMap& merged)
{
    std::unordered_set<uint> withActions;
    for (const auto& action : workList().worklist)
        withActions.insert(action->filesetRevisionID);
    std::unordered_set<uint> fresh;
    for (auto it = merged.cbegin(); it != merged.cend(); ++it)
        if (!withActions.count(it.key()))
            fresh.insert(it.key());
    return fresh;
}

// An app licence not yet settled for the entry's assignment is asked for (or marked), once.
void Catalog::recordLicence(const gpb_client::UserManifestFileset& e, const QString& fingerprint)
{
    if (e.applink_id() == 0)
        return;
    const uint r = e.revision_id();
    VppInfo& v = licences().vppInfo[r];
    const bool settled = v.appLinkID != 0 && isSettledLicenceStatus(v.licenseStatus)
        && v.licenseAssignment == static_cast<uint>(e.license_assignment());
    if (settled)
        return;
    const int type = e.applink_type();
    if (type != 1 && type != 3 && type != 4)
        v.licenseStatus = static_cast<FilesetStatusValue>(112);
    else if (!mdmEnrolled())
        v.licenseStatus = static_cast<FilesetStatusValue>(createLicenseAssociation(
            r, e.applink_id(), fingerprint, e.kiosk(), static_cast<uint>(e.license_assignment())));
    else if (e.kiosk())
        v.licenseStatus = static_cast<FilesetStatusValue>(25);
    v.appLinkID = e.applink_id();
    v.licenseAssignment = static_cast<uint>(e.license_assignment());
    v.kiosk = e.kiosk();
}

// The entry and its dependencies in the install-type records.
void Catalog::recordInstallType(const gpb_client::UserManifestFileset& e)
{
    const uint r = e.revision_id();
    const uint f = e.id();
    licences().previousVppFilesets.erase(r);
    manifestPlan().installTypeInfo[r].isManifestEntry = true;
    for (const auto& d : e.dependencies()) {
        const uint rd = d.fileset_revision_id();
        LOG_DEBUG("Fileset ID %1, revision ID %2 has dependency fileset ID %3, revision ID %4", f, r, d.fileset_id(),
                  rd);
        manifestPlan().installTypeInfo[rd].isDependency = true;
        manifestPlan().installTypeInfo[rd].dependingRevisions.insert(r);
        if (!manifestPlan().installTypeInfo[r].dependencyRevisions.contains(rd))
            manifestPlan().installTypeInfo[r].dependencyRevisions.append(rd);
    }
    if (e.revision_selected_by_default())
        portalOffer().revisionsSelectedByDefault.insert(r);
}

// A fileset assigned outside the portal: its portal offers that are no longer available go to
// the not-available list.
void Catalog::withdrawPortalOffers(uint filesetID, EntryWalk& walk)
{
    walk.nonPortalFilesets.insert(filesetID);
    for (auto k = portalOffer().kioskFilesets.begin(); k != portalOffer().kioskFilesets.end();) {
        if (k->second.fileset_id() != filesetID) {
            ++k;
            continue;
        }
        const gpb_client::UserManifestFileset m = walk.merged.value(k->second.fileset_revision_id());
        if (isKioskFilesetAvailable(m)) {
            ++k;
            continue;
        }
        addKioskFilesetToNotAvailable(m.has_revision_id() ? m : [&] {
            gpb_client::UserManifestFileset stub;
            stub.set_revision_id(k->second.fileset_revision_id());
            stub.set_id(filesetID);
            return stub;
        }(), walk.portalInstalled);
        walk.statuses.remove(k->second.fileset_revision_id());
        k = portalOffer().kioskFilesets.erase(k);
    }
}

namespace {

gpb_kiosk::KioskFileset portalOfferOf(const gpb_client::UserManifestFileset& e, FilesetStatusValue status)
{
    gpb_kiosk::KioskFileset k;
    k.set_fileset_revision_id(e.revision_id());
    k.set_fileset_id(e.id());
    k.set_status(KioskServerController::convertFilesetStatusToKioskStatus(status));
    k.set_version(e.version());
    k.mutable_kiosk_info()->set_title(e.fileset_name());
    k.set_trigger_association_id(e.association_id());
    k.set_distance(e.distance_to_target());
    for (const auto& d : e.dependencies()) {
        auto* kd = k.add_dependencies();
        kd->set_fileset_revision_id(d.fileset_revision_id());
        kd->set_version(d.version());
        kd->set_fileset_id(d.fileset_id());
    }
    k.set_license_assignment(static_cast<decltype(k.license_assignment())>(e.license_assignment()));
    if (e.has_reboot_deadline_time())
        k.set_reboot_deadline_date(e.reboot_deadline_time());
    return k;
}

} // namespace

// A portal entry is offered; it goes on to be planned only when it is active, or is the one
// revision of its fileset the portal installed. False: the walk is done with it.
bool Catalog::offerPortalEntry(const gpb_client::UserManifestFileset& e, EntryWalk& walk)
{
    const uint r = e.revision_id();
    const uint f = e.id();
    if (walk.nonPortalFilesets.count(f) && !isKioskFilesetAvailable(e)) {
        addKioskFilesetToNotAvailable(e, walk.portalInstalled);
        return false;
    }
    const FilesetStatusValue offerStatus = licences().vppInfo.contains(r) ? licences().vppInfo.value(r).licenseStatus
                                                                          : static_cast<FilesetStatusValue>(25);
    if (!walk.invOnly)
        portalOffer().kioskFilesets[r] = portalOfferOf(e, offerStatus);
    const auto held = _inventory.value(r);
    if (held && held->isActive()) {
        walk.portalFilesetsTaken.insert(f);
    } else if (walk.portalInstalled.contains(f)) {
        if (walk.portalFilesetsTaken.count(f) || walk.merged.contains(walk.portalInstalled.value(f)))
            return false;
        portalOffer().filesetsInstalledViaKiosk.insert(r);
        walk.portalFilesetsTaken.insert(f);
    } else {
        walk.statuses.insert(r, walk.invOnly ? static_cast<FilesetStatusValue>(kWorkInventoryOnly) : offerStatus);
        removeAllActionsForFilesetRevision(r);
        return false;
    }
    return true;
}

void Catalog::createWorklistEntries(const ManifestMap& merged, std::unordered_set<uint>& assigned,
                                    const QHash<uint, uint>& portalInstalled,
                                    QHash<uint, FilesetStatusValue>& statuses)
{
    const char* op = "createWorklistEntries";
    EntryWalk walk{merged, portalInstalled, statuses, inventoryOnly(), {}, {}};
    std::unordered_set<uint> fresh = revisionsWithoutActions(merged);
    m_freshRevisions = &fresh;
    struct ClearFresh {
        const std::unordered_set<uint>*& pointer;
        ~ClearFresh() { pointer = nullptr; }
    } clearFresh{m_freshRevisions};
    std::unordered_set<uint> dependencyRevisions;
    const QString fingerprint = HXSingleton<ClientFingerprint>::instance()->getMachineFingerprint();
    for (auto it = merged.cbegin(); it != merged.cend(); ++it) {
        gpb_client::UserManifestFileset e = *it;
        const uint r = e.revision_id();
        LOG_DEBUG("[%1] Fileset ID %2, revision ID %3, LicenseAssignment %4, AppLinkType %5", op, e.id(), r,
                  static_cast<int>(e.license_assignment()), e.applink_type());
        _dependenciesDB.setFilesetDependencies(e);
        recordLicence(e, fingerprint);
        recordInstallType(e);
        if (!e.kiosk())
            withdrawPortalOffers(e.id(), walk);
        else if (!offerPortalEntry(e, walk))
            continue;
        for (const auto& d : e.dependencies()) {
            dependencyRevisions.insert(d.fileset_revision_id());
            if (d.revision_selected_by_default())
                portalOffer().revisionsSelectedByDefault.insert(d.fileset_revision_id());
        }
        const QString name = text(e.fileset_name());
        const QString revisionName = text(e.fileset_revision_name());
        if (_inventory.contains(r))
            processFilesetInInventory(e, name, revisionName);
        else
            processFilesetNotInInventory(e, name, revisionName);
        assigned.insert(r);
    }
    assigned.insert(dependencyRevisions.begin(), dependencyRevisions.end());
}

// ---- revisions against the inventory ----

void Catalog::removeStaleAction(uint revisionID, ActionType type)
{
    if (!freshInThisPass(revisionID))
        removeActionForFilesetRevision(revisionID, type);
}

void Catalog::queueAction(std::int64_t time, const QByteArray& allowedTimeslot, ActionType type, uint revisionID,
                          uint version, uint filesetID, bool critical, const QString& name,
                          const QString& revisionName, const QList<ActionDependency>& dependencies,
                          uint associationID, uint distanceToTarget, bool force, std::int64_t rebootDeadline)
{
    if (freshInThisPass(revisionID) && (critical || !inventoryOnly())) {
        workList().worklist.append(std::make_shared<ActionContainer>(time, type, revisionID, version, filesetID, name,
                                                                     revisionName, dependencies, force, rebootDeadline,
                                                                     associationID, distanceToTarget, allowedTimeslot));
        return;
    }
    addActionToWorklist(time, allowedTimeslot, type, revisionID, version, filesetID, critical, name, revisionName,
                        dependencies, associationID, distanceToTarget, force, rebootDeadline);
}

// An entry's dependencies: all of them, and those whose held version must be updated.
struct Catalog::DependencyLists {
    QList<ActionDependency> all;
    QList<ActionDependency> update;
};

void Catalog::processFilesetNotInInventory(gpb_client::UserManifestFileset& e, const QString& filesetName,
                                           const QString& revisionName)
{
    const char* op = "processFilesetNotInInventory";
    const uint r = e.revision_id();
    if (inventoryOnly() && e.critical_level() == 0) {
        removeAllActionsForFilesetRevision(r);
        setFilesetRevisionStatus(r, e.version(), static_cast<FilesetStatusValue>(kWorkInventoryOnly), true,
                                 e.association_id(), __FILE__, __LINE__);
        return;
    }
    const std::int64_t now = unitTestCurrentTime();
    if (e.download_time() < now)
        e.set_download_time(0);
    if (e.activate_time() < now)
        e.set_activate_time(0);
    e.set_passive_time(e.passive_time());
    e.set_delete_time(e.delete_time());
    const bool over = e.download_time() == 0 && e.activate_time() == 0
        && ((e.passive_time() != 0 && e.passive_time() <= now) || (e.delete_time() != 0 && e.delete_time() <= now));
    if (over)
        return;
    if (e.activate_time() < e.download_time())
        e.set_activate_time(e.download_time() + 1);
    {
        const std::int64_t base = e.activate_time() != 0 ? e.activate_time() : now;
        if (e.passive_time() > now && e.passive_time() < base)
            e.set_passive_time(base + 1);
    }
    {
        const std::int64_t base = e.passive_time() != 0 ? e.passive_time() : now;
        if (e.delete_time() > now && e.delete_time() < base)
            e.set_delete_time(base + 1);
    }
    LOG_DEBUG("mdmInformationUpdated flag is set to false by processing fileset not in inventory");
    licences().mdmInformationUpdated = false;

    DependencyLists lists;
    std::unordered_set<uint> seen;
    for (const auto& d : e.dependencies()) {
        if (!seen.insert(d.fileset_revision_id()).second)
            continue;
        const ActionDependency dep{d.fileset_revision_id(), d.version(), d.fileset_id()};
        lists.all.append(dep);
        const auto held = _inventory.value(d.fileset_revision_id());
        if (held && held->version != d.version()) {
            LOG_DEBUG("[%1] Dependency fileset ID %2, revision ID %3, version %4 scheduled to be updated", op,
                      d.fileset_id(), d.fileset_revision_id(), d.version());
            lists.update.append(dep);
        }
    }
    for (const ActionType t : {ActionType::updateFileset, ActionType::updateFilesetDependencies,
                               ActionType::checkRequirements, ActionType::downloadFiles, ActionType::activateFiles})
        removeStaleAction(r, t);

    const QByteArray slot = QByteArray::fromStdString(e.allowed_timeslot());
    const bool critical = e.critical_level() != 0;
    auto queue = [&](std::int64_t time, ActionType type, const QList<ActionDependency>& deps, std::int64_t deadline) {
        queueAction(time, slot, type, r, e.version(), e.id(), critical, filesetName, revisionName, deps,
                            e.association_id(), e.distance_to_target(), true, deadline);
    };
    queue(e.download_time(), ActionType::checkRequirements, lists.all, e.reboot_deadline_time());
    if (!lists.update.isEmpty())
        queue(e.download_time(), ActionType::updateFilesetDependencies, lists.update, 0);
    queue(e.download_time(), ActionType::downloadFiles, lists.all, 0);
    queue(e.activate_time(), ActionType::activateFiles, lists.all, 0);
    if (e.passive_time() > now)
        queue(e.passive_time(), ActionType::makeFilesPassive, lists.all, 0);
    if (e.delete_time() > now)
        queue(e.delete_time(), ActionType::deleteFiles, lists.all, 0);
}

// A held revision of a manifest entry as its actions are queued: the fields every action shares.
struct Catalog::HeldEntry {
    gpb_client::UserManifestFileset& e;
    const QString& filesetName;
    const QString& revisionName;
    QByteArray slot;
    bool critical;

    QString description() const
    {
        return FilesetContainer::getLogDescription(filesetName, e.id(), revisionName, e.revision_id(), true);
    }
};

void Catalog::queueFor(const HeldEntry& h, std::int64_t time, ActionType type, const QList<ActionDependency>& deps)
{
    queueAction(time, h.slot, type, h.e.revision_id(), h.e.version(), h.e.id(), h.critical, h.filesetName,
                h.revisionName, deps, h.e.association_id(), h.e.distance_to_target(), true, 0);
}

// A held revision that the entry names under another association follows it, and says so.
void Catalog::followAssociation(FilesetContainer& held, uint revisionID, const gpb_client::UserManifestFileset& e)
{
    if (held.associationId == e.association_id())
        return;
    held.associationId = e.association_id();
    held.distanceToTarget = e.distance_to_target();
    sendFilesetStatus(held.status, revisionID, held.version, 0, held.associationId, __FILE__, __LINE__);
}

// A dependency is updated when its held version differs, or when it is not held and no activation
// due within five minutes brings that version.
Catalog::DependencyLists Catalog::heldEntryDependencies(const gpb_client::UserManifestFileset& e, std::int64_t now)
{
    const char* op = "processFilesetInInventory";
    const uint r = e.revision_id();
    DependencyLists lists;
    std::unordered_set<uint> seen;
    for (const auto& d : e.dependencies()) {
        if (!seen.insert(d.fileset_revision_id()).second)
            continue;
        const ActionDependency dep{d.fileset_revision_id(), d.version(), d.fileset_id()};
        lists.all.append(dep);
        if (const auto dh = _inventory.value(d.fileset_revision_id())) {
            followAssociation(*dh, dh->revisionId, e);
            if (dh->version != d.version()) {
                LOG_DEBUG("[%1] Dependency fileset ID %2, revision ID %3, version %4 scheduled to be updated", op,
                          d.fileset_id(), d.fileset_revision_id(), d.version());
                lists.update.append(dep);
            }
            continue;
        }
        bool covered = false;
        for (const auto& a : getAllActionsWithDependencies(r, d.fileset_revision_id())) {
            if (a->type != ActionType::activateFiles || a->time >= now + 300)
                continue;
            for (const auto& ad : a->dependencies)
                covered = covered || (ad.filesetRevisionID == d.fileset_revision_id() && ad.version == d.version());
        }
        if (!covered)
            lists.update.append(dep);
    }
    return lists;
}

void Catalog::queueInstallSet(const HeldEntry& h, const QList<ActionDependency>& deps)
{
    queueFor(h, h.e.download_time(), ActionType::checkRequirements, deps);
    queueFor(h, h.e.download_time(), ActionType::downloadFiles, deps);
    queueFor(h, h.e.activate_time(), ActionType::activateFiles, deps);
}

// A new version of the revision or of a dependency: a failed or undownloaded revision retries
// its installation, an installed one is updated in place.
void Catalog::updateOrRetryHeld(const HeldEntry& h, const QSharedPointer<FilesetContainer>& held,
                                const DependencyLists& lists, std::int64_t now)
{
    const char* op = "processFilesetInInventory";
    gpb_client::UserManifestFileset& e = h.e;
    const uint r = e.revision_id();
    auto retrySet = [&] {
        queueInstallSet(h, lists.all);
        if (!lists.update.isEmpty())
            queueFor(h, e.download_time(), ActionType::updateFilesetDependencies, lists.update);
    };
    const bool versionsDiffer = held->version != e.version();
    const auto pendingDownloads = getAllActions(r, ActionType::downloadFiles).size();
    for (const ActionType t : {ActionType::checkRequirements, ActionType::updateFilesetDependencies,
                               ActionType::downloadFiles, ActionType::activateFiles})
        removeStaleAction(r, t);
    const QString description = h.description();
    if (isFailedRequirementStatus(held->status)) {
        if (versionsDiffer)
            removeFilesetWithRequirementsFailure(r);
        LOG_INFO("[%1] Detected %2 with failed requirements. Scheduling it to retry activation with the version "
                 "%3.",
                 op, description, e.version());
        retrySet();
    } else if (pendingDownloads == 0) {
        queueAction(0, h.slot, ActionType::updateFileset, r, e.version(), e.id(), held->isCritical(), h.filesetName,
                    h.revisionName, lists.update, held->associationId, held->distanceToTarget, versionsDiffer, 0);
        if (!lists.update.isEmpty())
            queueAction(0, h.slot, ActionType::updateFilesetDependencies, r, e.version(), e.id(), h.critical,
                        h.filesetName, h.revisionName, lists.update, e.association_id(), e.distance_to_target(), true,
                        0);
    } else {
        if (versionsDiffer) {
            auto fresh = QSharedPointer<FilesetContainer>::create(this, r, e.version(), e.id(), QString(), QString(),
                                                                  held->status, static_cast<long>(now));
            fresh->associationId = e.association_id();
            fresh->distanceToTarget = e.distance_to_target();
            _inventory.insert(r, fresh);
        }
        LOG_INFO("[%1] Detected %2 which was not downloaded. Scheduling it to retry activation with the version %3.",
                 op, description, e.version());
        retrySet();
    }
}

// A profile whose installation failed, or a software update refused for good, installs again.
bool Catalog::reinstallWanted(FilesetContainer& held) const
{
    const bool su = FilesetContainer::isWindowsSoftwareUpdateFileset(held.properties())
        && held.status == kFSRequirementsNotMetWillNotRetry;
    if (!held.isProfileFileset())
        return su;
    if (held.status == kFSInstallFailed)
        return true;
    return mdmEnrolled()
        ? (held.status == kFSProfileInstallFailed || held.status == kFSProfilesCommandUnsupported || su)
        : su;
}

// An inactive revision with no end in sight that stopped short of activation takes its next steps,
// checking its requirements again when a dependency is not held.
void Catalog::resumeUnfinished(const HeldEntry& h, const FilesetContainer& held, const QList<ActionDependency>& deps)
{
    const char* op = "processFilesetInInventory";
    gpb_client::UserManifestFileset& e = h.e;
    const std::int64_t download = e.download_time();
    const std::int64_t activate = e.activate_time();
    auto missingDependency = [&]() -> const ActionDependency* {
        for (const auto& d : deps)
            if (!_inventory.contains(d.filesetRevisionID))
                return &d;
        return nullptr;
    };
    const QString description = h.description();
    const bool open = !held.isActive() && e.passive_time() == 0 && e.delete_time() == 0;
    if (open && (held.status == -7 || held.status == kFSDownloadError)) {
        setFilesetRevisionStatus(e.revision_id(), e.version(), static_cast<FilesetStatusValue>(-32), false,
                                 e.association_id(), __FILE__, __LINE__);
        if (const ActionDependency* m = missingDependency()) {
            LOG_DEBUG("[%1] Adding checkRequirements action for %2, version %3 because dependency fileset ID %4, "
                      "revision ID %5, version %6 not in inventory",
                      op, description, e.version(), m->filesetID, m->filesetRevisionID, m->version);
            queueFor(h, download, ActionType::checkRequirements, deps);
        }
        queueFor(h, download, ActionType::downloadFiles, deps);
        queueFor(h, activate, ActionType::activateFiles, deps);
    }
    if (open && (held.status == kFSPassive || held.status == kFSDownloaded)) {
        if (const ActionDependency* m = missingDependency()) {
            LOG_DEBUG("[%1] Adding checkRequirements and downloadFiles actions for %2, version %3 because dependency "
                      "fileset ID %4, revision ID %5, version %6 not in inventory",
                      op, description, e.version(), m->filesetID, m->filesetRevisionID, m->version);
            queueFor(h, download, ActionType::checkRequirements, deps);
            queueFor(h, download, ActionType::downloadFiles, deps);
        }
        queueFor(h, activate, ActionType::activateFiles, deps);
    }
}

// The entry's passive and delete times become actions; without them the old ones go. A delete
// time before the passive time moves just after it.
void Catalog::scheduleEndOfPeriod(const HeldEntry& h, const FilesetContainer& held, const QList<ActionDependency>& deps)
{
    gpb_client::UserManifestFileset& e = h.e;
    const uint r = e.revision_id();
    const std::int64_t passive = e.passive_time();
    std::int64_t del = e.delete_time();
    if (passive != 0) {
        if (held.status != kFSPassive)
            queueFor(h, passive, ActionType::makeFilesPassive, deps);
    } else {
        removeStaleAction(r, ActionType::makeFilesPassive);
    }
    if (del != 0) {
        if (passive != 0 && passive > del) {
            del = passive + 1;
            e.set_delete_time(del);
        }
        queueFor(h, del, ActionType::deleteFiles, deps);
    } else {
        removeStaleAction(r, ActionType::deleteFiles);
    }
}

void Catalog::processFilesetInInventory(gpb_client::UserManifestFileset& e, const QString& filesetName,
                                        const QString& revisionName)
{
    const uint r = e.revision_id();
    QSharedPointer<FilesetContainer> held = _inventory.value(r);
    held->rebootDeadline = e.reboot_deadline_time();
    followAssociation(*held, r, e);
    const std::int64_t now = unitTestCurrentTime();
    const DependencyLists lists = heldEntryDependencies(e, now);
    const HeldEntry h{e, filesetName, revisionName, QByteArray::fromStdString(e.allowed_timeslot()),
                      e.critical_level() != 0};
    if (held->version != e.version() || !lists.update.isEmpty()) {
        updateOrRetryHeld(h, held, lists, now);
        return;
    }
    if (reinstallWanted(*held))
        queueInstallSet(h, lists.all);
    resumeUnfinished(h, *held, lists.all);
    scheduleEndOfPeriod(h, *held, lists.all);
}

void Catalog::removeFilesetWithRequirementsFailure(uint revisionID)
{
    if (!_inventory.contains(revisionID))
        return;
    const auto taken = _inventory.take(revisionID);
    if (!_filesetsWithRequirementFailure.contains(revisionID))
        _filesetsWithRequirementFailure.insert(revisionID, taken);
}

FilesetStatusValue Catalog::getLicenseStatus(uint revisionID) const
{
    const auto found = licences().vppInfo.constFind(revisionID);
    return found == licences().vppInfo.cend() ? static_cast<FilesetStatusValue>(2147483647) : found->licenseStatus;
}

// ---- remote wipe ----

bool Catalog::executeRemoteWipe()
{
    LOG_FATAL("Executing Remote Wipe...");
    StatusServer* status = StatusServer::instance();
    status->setMoreDescriptiveStatusText(
        QCoreApplication::translate("HX::Catalog", "This computer will be shut down once its data is erased"));
    status->setStatusText(QCoreApplication::translate("HX::Catalog", "Executing Remote Wipe"));
    // Reported before anything is deleted: afterwards the client may not be able to.
    sendFilesetStatus(static_cast<FilesetStatusValue>(666), kRemoteWipeRevision, 1, 0, 0, __FILE__, __LINE__);
    // A test never erases the machine it runs on.
    if (isUnitTesting() && (systemRoot().isEmpty() || systemRoot() == QLatin1String("/"))) {
        LOG_FATAL("Remote wipe refused: no test system root is set");
        return false;
    }
    FileSystem::deletePathRecursively(systemPath(QStringLiteral("/Users")), true, true, true);
    FileSystem::deletePathRecursively(systemPath(QStringLiteral("/Documents and Settings")), true, true, true);
    FileSystem::deletePathRecursively(systemPath(QStringLiteral("/")), true, true, true);
    if (!rebootHook) {
        LOG_FATAL("Remote wipe: no restart handler installed, the computer is not restarted");
        return false;
    }
    return rebootHook(false);
}

void Catalog::deleteObsoleteFilesets()
{
    LOG_DEBUG("Checking for Obsolete Filesets...");
    std::vector<uint> failed;
    // A copy: status reports and deletions may reach back into the inventory.
    const Inventory revisions = _inventory;
    for (auto it = revisions.cbegin(); it != revisions.cend(); ++it) {
        const FilesetContainerPtr& revision = it.value();
        if (!revision || revision->isImagingFileset())
            continue;
        revision->ensurePresentFilesetContainer();
        const int code = _revisionSteps.checkRequirements(*revision);
        const bool applyToActive = revision->properties().value(applyToActiveKey).toBool();
        if (code == 0 || code == 14 || !applyToActive)
            continue;
        if (code == kFSSkipped) {
            LOG_INFO("%1 removed because it requested installation to be skipped.", describe(*revision));
            setFilesetRevisionStatus(revision->revisionId, revision->version, kFSSkipped, false,
                                     revision->associationId);
            continue;
        }
        failed.push_back(revision->revisionId);
        LOG_INFO("%1 removed because it failed requirements and ApplyToActive is engaged", describe(*revision));
        _revisionSteps.deleteAllFiles(*revision, true);
    }
    for (const uint id : failed)
        removeFilesetWithRequirementsFailure(id);
}

} // namespace HX
