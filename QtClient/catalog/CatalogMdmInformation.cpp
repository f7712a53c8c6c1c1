// What an MDM-enrolled device holds of the MDM channel's work (profiles, macOS updates, store
// apps, declarative configurations), posted to the web service when it changed.
#include "QtClient/catalog/Catalog.h"
#include "QtClient/catalog/CatalogState.h"

#include "QtClient/server/ClientFingerprint.h"
#include "QtClient/settings/PrefManager.h"

#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/FilesetStatusTexts.h"
#include "core/foundation/HXObjectType.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/JsonHelpers.h"
#include "core/foundation/Logger.h"
#include "core/http/DjangoService.h"
#include "halvex/hx_gpb/HXDjangoRestMessages.pb.h"

#include <QMutexLocker>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace HX {

namespace {

// Goes into the log messages of updateMacMDMInformation as %1. It is plain text, so a change to
// the method's parameters has to be repeated here by hand.
const char* const kUpdateSignature = "void HX::Catalog::updateMacMDMInformation(bool, bool)";
// A reply entry with this code makes slotSetMDMProfileListReceived schedule another forced post
// after the tickle interval.
constexpr int kLicenseMissingStatus = 103;
// Assumed for a reply entry whose fileset_status_code is absent or null.
constexpr int kLicenseAssociatedStatus = 21;

// A single-shot timer owned by the catalog: it dies with it, and tests find it by its name.
void startOwnedTimer(Catalog* owner, const QString& name, int seconds, std::function<void()> fired)
{
    auto* timer = new QTimer(owner);
    timer->setObjectName(name);
    timer->setSingleShot(true);
    timer->setInterval(seconds * 1000);
    // The owner is also the context object of the connection, so fired() is not called once the
    // catalog is gone. Callbacks may therefore capture the catalog's `this` and references into
    // its state.
    QObject::connect(timer, &QTimer::timeout, owner, [timer, fired = std::move(fired)] {
        timer->setObjectName(QString()); // a timer started by fired() is not taken for this one
        // Deletion has to wait for the event loop, because the running lambda, and fired with it,
        // belongs to this timer's connection. Until then the timer is still a child of the owner.
        // Under its old name, the findChild in slotSetMDMProfileListReceived would find the spent
        // tickle timer and start no new one.
        timer->deleteLater();
        fired();
    });
    timer->start();
}

// The message goes through JSON and back, so that the payload holds plain variant values that can
// be compared with the last payload by ==.
QVariantMap associationObject(const hx_rest_server::Association& association)
{
    return jsonParse(toJson(association, true)).toMap();
}

// The item is identified by the revision ID. A default record, used when the manifests hold none
// for the revision, leaves both dates unset.
QVariantMap osUpdateAssociation(uint revisionID, const gpb_client::UserManifestFileset& r)
{
    hx_rest_server::Association a;
    a.set_type(hx_rest_server::Association::OS_UPDATE);
    a.set_is_kiosk(r.kiosk());
    a.set_item_pk(revisionID);
    // A time that is present but 0 counts as no time, so the date stays unset instead of being
    // sent as the epoch. The same test guards the other dates here and in storeAppAssociation.
    if (r.has_download_time() && r.download_time() != 0)
        a.set_download_date(r.download_time());
    if (r.has_activate_time() && r.activate_time() != 0)
        a.set_active_date(r.activate_time());
    a.set_version(r.version());
    a.set_distance_to_target(r.distance_to_target());
    a.set_association_id(r.association_id());
    return associationObject(a);
}

// Unlike an OS update, the item is identified by its app link ID, not by the revision. It carries
// a delete date in place of a download date, and also the licence assignment.
QVariantMap storeAppAssociation(uint appLinkID, const gpb_client::UserManifestFileset& r)
{
    hx_rest_server::Association a;
    a.set_type(hx_rest_server::Association::ITUNES_APP);
    a.set_is_kiosk(r.kiosk());
    a.set_item_pk(appLinkID);
    if (r.has_activate_time() && r.activate_time() != 0)
        a.set_active_date(r.activate_time());
    if (r.has_delete_time() && r.delete_time() != 0)
        a.set_delete_date(r.delete_time());
    a.set_license_assignment(r.license_assignment());
    a.set_version(r.version());
    a.set_distance_to_target(r.distance_to_target());
    a.set_association_id(r.association_id());
    return associationObject(a);
}

// After a failed post: the delay (the server's Retry-After, scaled by the failures in a row
// unless the service was only unavailable) and the timer that ends the wait. Only after a 503
// does the timer post again; otherwise the next regular call does.
// `retries` and `pending` are the catalog's own: the timer it owns cannot outlive them.
int startRetryWait(Catalog* catalog, qint32& retries, bool& pending, const NetworkReply& reply,
                   std::function<void()> repost)
{
    // Counted before the delay is computed, so the first failure scales by 1. A 503 counts too,
    // although its own delay is not scaled; only a successful reply sets the count back to 0.
    ++retries;
    int delay = reply.retryAfter();
    if (reply.status != 503) {
        // With a Retry-After of 60, the third failure in a row waits 180 seconds, and the tenth
        // and later ones wait 600.
        delay *= std::min(retries, 10);
        // Without a callback the timer only clears the pending flag, and the next regular call
        // decides whether to post.
        repost = nullptr;
    }
    // While this is set, updateMacMDMInformation and updateWinMDMInformation return at once, so no
    // second wait is started on top of this one.
    pending = true;
    startOwnedTimer(catalog, QStringLiteral("mdmInformationRetry"), delay, [&pending, repost = std::move(repost)] {
        // Must be cleared before repost(), which calls an update method that would otherwise
        // return on this very flag.
        pending = false;
        if (repost)
            repost();
    });
    return delay;
}

QString unenrolmentHint(const NetworkReply& reply)
{
    return reply.status == 404 ? QStringLiteral("(It could be that MDM profile is still on device while it has been "
                                                "unenrolled on the server side)")
                               : QString();
}

// The preference is read under the configuration lock and forced into 1 to 28800 seconds: 0
// becomes 1, and 100000 becomes 28800. The lower bound keeps the timer from firing again and again
// without a pause.
int tickleIntervalSeconds()
{
    PrefManager* prefs = HXSingleton<PrefManager>::instance();
    QMutexLocker lock(&PrefManager::configLock());
    return std::clamp(prefs->tickleInterval, 1, 28800);
}

} // namespace

// Collects the payload in one pass over the inventory, compares it with the last one the server
// accepted, and posts only on a difference or when forced. The reply comes back from the post
// itself and is handed straight to slotSetMDMProfileListReceived. verifyRequested does not force a
// post; it only selects the last argument of setMDMInformation.
void Catalog::updateMacMDMInformation(bool inventoryRequest, bool verifyRequested)
{
    // Calls during the wait are dropped, not queued, even inventory requests. After a 503 the
    // timer repeats the failed post with its own arguments.
    if (licences().mdmProfileListPending) {
        LOG_DEBUG("%1 : Waiting retry time to send profiles/OS updates to MDM", kUpdateSignature);
        return;
    }
    if (!manifestPlan().manifestRecordsPopulated) {
        LOG_DEBUG("%1 : _manifestFilesetRevisionRecords has not been populated yet (manifests not processed at this "
                  "point), skip sending data to MDM, would be invalid.",
                  kUpdateSignature);
        return;
    }

    QVariantMap profiles;
    QVariantList softwareUpdates;
    QVariantList storeApps;
    QVariantList ddmConfigurations;
    QStringList updateNames;
    QStringList appNames;
    for (auto it = _inventory.cbegin(); it != _inventory.cend(); ++it) {
        const QSharedPointer<FilesetContainer>& revision = it.value();
        // An inventory key can hold a null container; such an entry is not reported.
        if (!revision)
            continue;
        const uint revisionID = it.key();
        PListDocument& properties = revision->properties();
        // The tests form a chain, so a revision lands in the first section that matches and in no
        // other.
        if (FilesetPropertyTools::filesetIsProfile(properties)) {
            if (revision->isActive()) {
                QVariantList scopes;
                for (const QString& name : usersForProfileInstalledBy(revision, 1))
                    scopes << name;
                // Keyed by profile ID, so if two active revisions share one, the later in the
                // iteration replaces the earlier. A profile without users is still listed, with an
                // empty scope list.
                profiles.insert(revision->getProfileID(), scopes);
            } else {
                LOG_TRACE("Profile from fileset %1 is not added to MDM information, because fileset is not active yet",
                          describe(*revision));
            }
        } else if (FilesetPropertyTools::filesetSubType(properties) == MAC_OS_MDM_UPDATE_FILESET) {
            if (!manifestPlan().manifestFilesetRevisionRecords.contains(revisionID))
                LOG_WARN("%1: Update (fileset %2) not in manifests but in _inventory. Data sent to inventory will be "
                         "default",
                         kUpdateSignature, describe(*revision));
            // A revision without a manifest record is still reported, with default version,
            // distance and association ID.
            const gpb_client::UserManifestFileset& record = manifestPlan().manifestFilesetRevisionRecords[revisionID];
            softwareUpdates << osUpdateAssociation(revisionID, record);
            updateNames << QString::fromStdString(record.fileset_name());
        } else if (revision->isMacITunesAppFileset()) {
            if (!manifestPlan().manifestFilesetRevisionRecords.contains(revisionID))
                LOG_WARN("%1: ItunesAPP (fileset %2) not in manifests but in _inventory. Data sent to inventory will "
                         "be default",
                         kUpdateSignature, describe(*revision));
            const gpb_client::UserManifestFileset& record = manifestPlan().manifestFilesetRevisionRecords[revisionID];
            // The link ID comes from the fileset's own properties, so it is right even when the
            // record is only a default one.
            storeApps << storeAppAssociation(FilesetPropertyTools::getIOSAppLinkId(properties), record);
            appNames << QString::fromStdString(record.fileset_name());
        } else if (FilesetPropertyTools::isDDMConfiguration(properties)) {
            if (revision->isActive())
                ddmConfigurations << revision->filesetId;
        }
    }
    // All four keys are present even when their lists are empty, so losing the last profile
    // changes the payload and gets posted. Lists compare element by element, so a different order
    // also counts as a change.
    const QVariantMap payload{{QStringLiteral("profiles"), profiles},
                              {QStringLiteral("software_updates"), softwareUpdates},
                              {QStringLiteral("iTunes_apps"), storeApps},
                              {QStringLiteral("ddm_configurations"), ddmConfigurations}};

    const bool verify = inventoryRequest || HXSingleton<PrefManager>::instance()->verifyOnlyRun;
    // mdmInfoDirty lets an unchanged payload through; the tickle timer relies on this.
    if (payload == licences().mdmProfileList && !verify && !licences().mdmInfoDirty)
        return;
    LOG_DEBUG("Send %1 profile(s), %2 OS update(s), %3 iTunes app(s) to MDM [%4]",
              profiles.keys().join(QStringLiteral(", ")), updateNames.join(QStringLiteral(", ")),
              appNames.join(QStringLiteral(", ")), verify ? QStringLiteral("verify") : QStringLiteral("update"));
    const QString fingerprint = HXSingleton<ClientFingerprint>::instance()->getMachineFingerprint();
    const NetworkReply reply =
        HXSingleton<DjangoService>::instance()->setMDMInformation(fingerprint, payload, verify, verifyRequested ? 0 : 1);
    // Passes on the computed verify, not inventoryRequest, so a repeat after a 503 still asks for
    // verification when the wish came from verifyOnlyRun.
    slotSetMDMProfileListReceived(payload, reply, verify, verifyRequested);
}

// On failure only the wait is set up: mdmProfileList keeps the last accepted payload, so a changed
// payload still differs at the next regular call. On success the payload becomes the new basis for
// comparison, and the reply's licence statuses are applied to the held revisions.
void Catalog::slotSetMDMProfileListReceived(const QMap<QString, QVariant>& payload, const NetworkReply& reply,
                                            bool inventoryRequest, bool verifyRequested)
{
    const QString suffix = inventoryRequest ? QStringLiteral(" and request for inventory information") : QString();
    // The error string alone decides between failure and success; the HTTP status only selects the
    // kind of wait and the log text.
    if (!reply.errorString.isEmpty()) {
        const int delay = startRetryWait(
            this, licences().mdmPostRetries, licences().mdmProfileListPending, reply,
            [this, inventoryRequest, verifyRequested] { updateMacMDMInformation(inventoryRequest, verifyRequested); });
        if (reply.status == 503)
            LOG_INFO("Error %1 while sending MDM Information; will retry sending list of profiles/OS updates/iTunes "
                     "apps to be installed%2 via MDM in %3 seconds.",
                     reply.status, suffix, delay);
        else
            LOG_WARN("Error %1 while sending MDM Information %2; waiting %3 seconds before allowing sending mdm info "
                     "via MDM.",
                     reply.status, unenrolmentHint(reply), delay);
        return;
    }

    LOG_DEBUG("List of profiles/OS updates/iTunes apps%1 successfully sent to MDM, parsing report about creation of "
              "license associations",
              suffix);
    licences().mdmPostRetries = 0;
    licences().mdmInfoDirty = false;
    licences().mdmProfileList = payload;

    // The body is parsed only if the reply carries no ready JSON. Anything that is not a list
    // yields an empty one, and the loop below does nothing.
    const QVariant json = reply.json.isNull() && !reply.body.isEmpty() ? jsonParse(reply.body) : reply.json;
    bool licenseMissing = false;
    for (const QVariant& element : json.toList()) {
        const QVariantMap entry = element.toMap();
        const uint revisionID = entry.value(QStringLiteral("fileset_revision_id")).toUInt();
        const QVariant code = entry.value(QStringLiteral("fileset_status_code"));
        const int status = code.isNull() ? kLicenseAssociatedStatus : code.toInt();
        if (status == kLicenseMissingStatus)
            licenseMissing = true;
        // Stored before the check for a held revision, so the status is known for revisions
        // outside the inventory too. actionMakeFilesetPassive and actionDeleteFileset read it when
        // they report a portal item.
        licences().vppInfo[revisionID].licenseStatus = static_cast<FilesetStatusValue>(status);
        const QSharedPointer<FilesetContainer> revision = _inventory.value(revisionID);
        if (!revision) {
            LOG_WARN("Fileset revision ID %1 named in the MDM information reply is not held", revisionID);
            continue;
        }
        // An unchanged status is not reported again, so repeated replies with the same code send
        // nothing.
        if (static_cast<int>(revision->status) == status)
            continue;
        revision->setStatus(static_cast<FilesetStatusValue>(status), 0);
        sendFilesetStatus(static_cast<FilesetStatusValue>(status), revisionID, revision->version, 0,
                          revision->associationId);
        LOG_INFO("Fileset revision ID %1 status set to %2", revisionID, convertStatusToString(status, 0, false));
    }
    licences().mdmInformationUpdated = true;

    // One forced post per interval is enough however many replies reported the missing licence.
    if (licenseMissing && !findChild<QTimer*>(QStringLiteral("mdmInformationTickle"), Qt::FindDirectChildrenOnly)) {
        startOwnedTimer(this, QStringLiteral("mdmInformationTickle"), tickleIntervalSeconds(), [this] {
            // Without this the unchanged payload would end the call before the post. If a retry
            // wait is running when the timer fires, the call returns early, but the flag stays set
            // until a post succeeds, so the next regular call posts.
            licences().mdmInfoDirty = true;
            updateMacMDMInformation(false, false);
        });
    }
}

void Catalog::updateWinMDMInformation(bool force)
{
    // The pending flag, retry count, dirty flag and last payload are the same fields that the Mac
    // methods use.
    if (licences().mdmProfileListPending) {
        LOG_DEBUG("Waiting retry time to send profiles to MDM");
        return;
    }
    struct Entry {
        uint revisionID;
        uint fileID;
        uint distanceToTarget;
        uint associationID;
    };
    std::vector<Entry> entries;
    for (auto it = _inventory.cbegin(); it != _inventory.cend(); ++it) {
        const QSharedPointer<FilesetContainer>& revision = it.value();
        if (revision && FilesetPropertyTools::filesetTypeIsWindowsMDM(FilesetPropertyTools::filesetSubType(revision->properties())))
            entries.push_back({it.key(), revision->findWinMDMFile(), revision->distanceToTarget, revision->associationId});
    }
    // The nearest to the target comes last; at equal distance the older association first.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        // Distances 0, 5 and 2 come out as 5, 2, 0; associations 9 and 7 at the same distance come
        // out as 7, 9.
        if (a.distanceToTarget != b.distanceToTarget)
            return a.distanceToTarget > b.distanceToTarget;
        return a.associationID < b.associationID;
    });
    QVariantList pairs;
    QStringList shown;
    for (const Entry& e : entries) {
        // The inner list is wrapped in a QVariant so that it is appended as one element. Without
        // the wrapper, << would join the lists, and [[12, 34], [15, 40]] would become [12, 34, 15,
        // 40].
        pairs << QVariant(QVariantList{e.revisionID, e.fileID});
        shown << QStringLiteral("[%1, %2]").arg(e.revisionID).arg(e.fileID);
    }
    const QVariantMap payload{{QStringLiteral("profile_revision_ids"), pairs}};
    if (payload != licences().mdmProfileList || force || licences().mdmInfoDirty)
        LOG_DEBUG("Send %1 profile(s) revision ids to MDM", shown.join(QStringLiteral(", ")));
}

// Handles the wait and the accepted payload as the Mac slot does, but reads no statuses from the
// reply and starts no tickle timer.
void Catalog::slotSetWinMDMProfileListReceived(const QMap<QString, QVariant>& payload, const NetworkReply& reply,
                                               bool force)
{
    if (!reply.errorString.isEmpty()) {
        const int delay = startRetryWait(this, licences().mdmPostRetries, licences().mdmProfileListPending, reply,
                                         [this, force] { updateWinMDMInformation(force); });
        if (reply.status == 503)
            LOG_INFO("Error %1 while sending MDM Information; will retry sending list of profiles to be installed via "
                     "MDM in %2 seconds.",
                     reply.status, delay);
        else
            LOG_WARN("Error %1 while sending MDM Information; waiting %2 seconds before allowing sending mdm info via "
                     "MDM.",
                     reply.status, delay);
        return;
    }
    LOG_DEBUG("List of profiles successfully sent to MDM");
    licences().mdmPostRetries = 0;
    licences().mdmInfoDirty = false;
    // Stored on success only, so after a failure the comparison still runs against what the server
    // last accepted.
    licences().mdmProfileList = payload;
    licences().mdmInformationUpdated = true;
}

} // namespace HX
