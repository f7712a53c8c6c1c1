#pragma once
// The catalog's data, one owner per concern, behind the Catalog facade. The work list and the
// restart installation carry their own behaviour (WorkList.h, RebootPlan.h); the others are plain
// data the catalog's sources act on. Only the catalog's own sources and CatalogTestAccess
// include this header, so a change to an owner rebuilds those and not every user of Catalog.h.
// Main thread only, as the catalog itself.

#include "QtClient/catalog/ActionContainer.h"
#include "QtClient/catalog/Catalog.h"
#include "QtClient/catalog/RebootPlan.h"
#include "QtClient/catalog/WorkList.h"
#include "QtClient/fileset/FilesetContainer.h"

#include "core/foundation/ucgid_t.h"
#include "core/http/NetworkReply.h"

#include "halvex/hx_gpb/HXClientMessages.pb.h"
#include "halvex/hx_gpb/HXInventoryMessages.pb.h"
#include "halvex/hx_gpb/HXServerMessages.pb.h"
#include "halvex/hx_gpb/InstallersInfo.pb.h"
#include "halvex/hx_gpb/KioskProtocol.pb.h"
#include "model/HXIFileset.h"
#include "model/JsonObjectList.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMultiMap>
#include <QPair>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_set>

namespace HX {

// What the last manifest pass planned beyond the work list: its manifests, the records of the
// assigned revisions, what it left out and why, and how each revision came to be wanted.
struct ManifestPlan {
    QList<QString> manifestPaths;
    Catalog::ManifestMap manifestFilesetRevisionRecords;
    bool manifestRecordsPopulated = false;
    Catalog::Inventory excludedFilesets;
    std::unordered_set<quint64> excludedDeployments;
    QHash<uint, Catalog::droppedRevisionData> droppedInConflictRevisions;
    QHash<uint, QPair<uint, uint>> supersededDDMRevisions;
    QHash<uint, uint> revisionRanks;
    std::unordered_set<uint> SUFilesets;
    QHash<uint, Catalog::InstallTypeInfo> installTypeInfo;
    bool filesetSetChanged = false;
};

// What the portal is offered and what it asked for.
struct PortalOffer {
    std::map<uint, gpb_kiosk::KioskFileset> kioskFilesets;
    std::map<uint, gpb_kiosk::KioskFileset> kioskFilesetsNotAvailable;
    // Portal download counts by revision, and their age.
    std::map<uint, uint> kioskFilesetHash;
    QElapsedTimer kioskSyncTimer;
    bool kioskPropertiesPending = false;
    std::unordered_set<uint> filesetsInstalledViaKiosk;
    std::unordered_set<uint> revisionsSelectedByDefault;
    std::int64_t lastTickleTime = 0;
    // Counts the states showOfferInPortal published.
    std::uint64_t timesShown = 0;
};

// App licences by revision, and the MDM information last reported.
struct Licences {
    QMap<uint, Catalog::VppInfo> vppInfo;
    std::unordered_set<uint> previousVppFilesets;
    bool mdmInfoDirty = false;
    bool mdmInformationUpdated = false;
    // The last MDM information the server accepted, and the retry state of failed posts.
    QMap<QString, QVariant> mdmProfileList;
    bool mdmProfileListPending = false;
    qint32 mdmPostRetries = 0;
};

// What the catalog file and the settings store keep beside the inventory.
struct CatalogFileState {
    // Why the last read of the saved catalog found it unusable; empty when it was read or absent.
    QString catalogReadError;
    qint32 modelNumber = 0;
    ucgid_t userID = 0;
    quint32 reservedHeaderWord = 0;
    std::unique_ptr<QSettings> settings;
    QMap<uint, uint> filesetReinstallCounters;
    QMap<uint, QList<gpb_client::FilesetScriptStatus>> scriptStatus;
};

// Imaging mode: the activated imaging filesets' folders, the devices the manifests name, and
// what was last posted to the local appliance.
struct ImagingState {
    QMap<uint, QString> imagingPaths;
    QMultiMap<ucgid_t, uint> imagingFilesetsByDevice;
    QMap<ucgid_t, Catalog::ImagingClientInfo> imagingClients;
    QByteArray lastImagingMappings;
    gpb_server::DjangoServerData lastDjangoServerData;
};

struct Catalog::State {
    WorkList workList;
    ManifestPlan manifestPlan;
    PortalOffer portalOffer;
    Licences licences;
    RebootPlan rebootPlan;
    CatalogFileState fileState;
    ImagingState imagingState;
};

inline WorkList& Catalog::workList() { return _state->workList; }
inline const WorkList& Catalog::workList() const { return _state->workList; }
inline ManifestPlan& Catalog::manifestPlan() { return _state->manifestPlan; }
inline const ManifestPlan& Catalog::manifestPlan() const { return _state->manifestPlan; }
inline PortalOffer& Catalog::portalOffer() { return _state->portalOffer; }
inline const PortalOffer& Catalog::portalOffer() const { return _state->portalOffer; }
inline Licences& Catalog::licences() { return _state->licences; }
inline const Licences& Catalog::licences() const { return _state->licences; }
inline RebootPlan& Catalog::rebootPlan() { return _state->rebootPlan; }
inline const RebootPlan& Catalog::rebootPlan() const { return _state->rebootPlan; }
inline CatalogFileState& Catalog::fileState() { return _state->fileState; }
inline const CatalogFileState& Catalog::fileState() const { return _state->fileState; }
inline ImagingState& Catalog::imagingState() { return _state->imagingState; }
inline const ImagingState& Catalog::imagingState() const { return _state->imagingState; }

} // namespace HX
