#pragma once
// The fileset catalog of the client: every fileset revision assigned to the computer with its
// status, the side inventories, the work list of timed actions, the dependency map of the
// manifests last processed, and the bookkeeping of restarts and the portal. It persists itself
// in the catalog file "theCatalog" (CatalogFile.cpp) and in its settings store. One object for
// the process, reached through instance(); main thread only: other threads reach it through
// queued signals.
//
// The data is private: readers outside the catalog use the accessors, tests CatalogTestAccess.

#include "QtClient/catalog/ActionRecord.h"
#include "QtClient/catalog/CatalogRevisionSteps.h"
#include "QtClient/catalog/DependenciesDB.h"
#include "QtClient/fileset/RevisionOwner.h"
#include "QtClient/server/ServerLinkOwner.h"

#include "core/foundation/FilesetStatusValue.h"
#include "core/foundation/RebootOption.h"
#include "core/foundation/ucgid_t.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

class CatalogTestAccess;
class HXIFileset;
class KioskServer;
class NetworkReply;
class PListDocument;
class QFile;
class QIODevice;
template <typename T>
class JsonObjectList;

// The messages the signatures only name; the catalog's sources include their headers.
namespace gpb_client {
class FilesetScriptStatus;
class FilesetStatusList;
class UserManifest;
class UserManifestFileset;
class UserManifestSingleApplyDDMConfig;
} // namespace gpb_client
namespace gpb_installer {
class InstallerInfoList;
} // namespace gpb_installer
namespace gpb_kiosk {
class ControllerState;
class KioskFileset;
enum KioskFileset_KiokInstallability : int;
} // namespace gpb_kiosk
namespace gpb_server {
class FilesetProperty;
} // namespace gpb_server

namespace HX {

class ActionContainer;
class FilesetContainer;
class PrefManager;
class ServerConnection;
class StatusServer;
// The owners of the catalog's data (CatalogState.h).
struct WorkList;
struct ManifestPlan;
struct PortalOffer;
struct Licences;
struct RebootPlan;
struct CatalogFileState;
struct ImagingState;

// Settings keys of the catalog's store.
extern const QString kFilesetReinstallCounters; // "FilesetReinstallCounters"
extern const QString kScriptStatus;             // "ScriptStatus"
extern const QString kFilesetsInstalledViaKiosk; // "FilesetsInstalledViaKiosk"
extern const QString kProfilesInstallType;      // "ProfilesInstallationType"
extern const QString kSystemProfileInstallation; // "system"
// The dependents of each held revision (which revisions activated it as a dependency): kept
// beside the catalog file so a shared dependency is not made passive after a restart while
// another revision still needs it.
extern const QString kFilesetDependentRevisions; // "FilesetDependentRevisions"

// The facade the other rooms use; every other public name serves the catalog's own sources,
// tests and benchmarks, and may move to an owner (WorkList.h, RebootPlan.h) behind a forward.
//   daemon: instance, instanceIfCreated, serverConnection, kioskServer, setNewPolicyHook,
//     setBlockerScriptHook, setRebootHook, checkForNewModel, processWorklist, checkAllFilesets,
//     sendFullStatus, setTotalsOfAction, updateProfilesInstallType, filesetSetChanged,
//     setFilesetSetChanged, isConnected, setConnected, modelNumber, userID, printCatalogStatus;
//     for the server link's remaining hooks getListForInventory, setConnected, serverConnection.
//   server: the ServerLinkOwner overrides below (the server link's port).
//   inventory: inventoryContainers, isConnected, userID, modelNumber; the signals
//     catalogChanged, wasReset, newModelNumber, connected.
//   installers and Linux: runInstallerWithID, sendInstallerScriptStatus, inventoryContainers.
//   fileset, installers, Linux: the RevisionOwner overrides (status reports, script records,
//     profile install types, paths in use, the portal's texts).
class Catalog : public QObject, public RevisionOwner, public ServerLinkOwner {
    Q_OBJECT
public:
    // ---- the owner of the server link (CatalogServerLink.cpp) ----
    // The connection the catalog makes, with the catalog as its port; the catalog makes its
    // upgrader (the connection's child) and takes its one-way calls, and while it lives the
    // revisions fetch their containers through it and use the HTTPS storage it hands them.
    ServerConnection* makeServerConnection();
    PolicyManager* makePolicyManager(ServerConnection& connection) override;
    bool runBlockerScript(PolicyManager& policies, bool withoutCache) override;
    int checkInModelNumber() const override;
    RevisionReport revisionReport(uint revisionId) const override;
    std::optional<QByteArray> containerProperties(uint revisionId, uint version) override;
    int fetchContainer(uint revisionId, uint version) override;
    QSharedPointer<FilesetContainer> heldRevision(uint revisionID) const override;

    using Inventory = QMap<uint, QSharedPointer<FilesetContainer>>;
    using ManifestMap = QMap<uint, gpb_client::UserManifestFileset>;
    using LoadedManifests = std::vector<std::pair<QString, gpb_client::UserManifest>>;

    // One revision that conflict resolution dropped: the association that brought it and, per
    // conflicting revision of its footprint, whether it depends on exactly what an accepted
    // entry installs.
    struct droppedRevisionData {
        uint associationID = 0;
        QHash<uint, bool> conflictRevisions;
    };
    struct ConflictInfo {
        uint otherRevisionID = 0;
        uint ownRevisionID = 0;
        uint theirRevisionID = 0;
    };
    struct ActivationPeriod {
        std::int64_t start = 0;
        std::int64_t end = 0;
    };
    struct InstallTypeInfo {
        bool isDependency = false;
        bool isManifestEntry = false;
        std::unordered_set<uint> dependingRevisions;
        QList<uint> dependencyRevisions;
    };
    // The app-licence record of a revision with an app link (not kept in the catalog file).
    struct VppInfo {
        uint appLinkID = 0;
        FilesetStatusValue licenseStatus = kFSPassive;
        uint licenseAssignment = 0;
        bool kiosk = false;
    };

    // The policy manager is reached through these, installed by whoever owns it: a new policy
    // from the restrictions payloads, and the blocker script (true: the client is blocked).
    void setNewPolicyHook(std::function<void(const QVariantList& payloads)> hook) { newPolicyHook = std::move(hook); }
    void setBlockerScriptHook(std::function<bool(bool force)> hook) { blockerScriptHook = std::move(hook); }
    // The computer's restart (argument: whether to ask the user first); its result is returned
    // by the remote wipe. Without one the wipe logs that no restart is possible and gives false.
    void setRebootHook(std::function<bool(bool)> hook) { rebootHook = std::move(hook); }

    struct UpgradeReboot {
        bool required = false;
        QString version;
        std::int64_t softDeadline = std::numeric_limits<std::int64_t>::max();
        std::int64_t forcedDeadline = std::numeric_limits<std::int64_t>::max();
    };

    static constexpr int kRebootRetrySeconds = 600;
    static constexpr int kRebootInstallStallSeconds = 600;

    // What the catalog works with; not owned, each outlives the catalog. It hands them on to
    // the portal server it makes.
    struct Collaborators {
        PrefManager& prefs;
        StatusServer& status;
        // The process's objects, through instance(): the lazy catalog, tests and tools.
        static Collaborators ofProcess();
    };

    // Opens the settings store, loads the values kept there, reads the catalog file and, when
    // startPortalServer is set and the daemon is not in verify mode, starts the portal link.
    // The status print builds one with false.
    explicit Catalog(const Collaborators& with, bool startPortalServer = true);
    // With Collaborators::ofProcess().
    explicit Catalog(bool startPortalServer = true);
    // Writes the reinstall counters back to the settings store.
    ~Catalog() override;
    static Catalog* instance();
    // The process's catalog when instance() has made it; null otherwise (makes none). Any thread.
    static Catalog* instanceIfCreated();

    ServerConnection* serverConnection() const override { return _serverConnection; }
    // The daemon end of the portal link, made with the catalog; its controller holds the portal state.
    KioskServer* kioskServer() const override { return _kioskServer.get(); }
    bool isConnected() const { return _connected; }
    // A change is also handed to the portal as its connected state.
    void setConnected(bool connected);
    // A retry wait: not connected while the exchange is tried again, and connected again as
    // soon as one goes through (takeConnectionBack), not only at the next logon.
    void resetConnection();
    void takeConnectionBack();
    // The portal's status text.
    void setGuiText(const QString& text) override;
    // The portal's progress (fraction of 1), passed on only when its whole percentage changes:
    // fileset operations call it per file.
    void setGuiProgress(double fraction) override;

    // Fileset operations: each carries out one work-list step on one revision and answers 0
    // when done, otherwise a status number or a negative waiting code.
    using FilesetContainerPtr = QSharedPointer<FilesetContainer>;
    // Fetches the revision's container (entering a new one into the inventory) and checks its
    // requirements; a revision already Downloaded, Active or Passive answers 0 at once.
    ErrorAndFilesetStatus actionDownloadFilesetContainer(uint revisionID, uint version, uint filesetID,
                                                         const QString& filesetName, const QString& revisionName,
                                                         std::int64_t rebootDeadline, uint associationID,
                                                         uint distanceToTarget);
    // The container of a new version of a held revision (not entered into the inventory).
    ErrorAndFilesetStatus actionDownloadNewFilesetContainer(uint revisionID, uint newVersion, uint filesetID,
                                                            FilesetContainerPtr& newContainer);
    ErrorAndFilesetStatus actionDownloadFilesetFiles(uint revisionID, uint version);
    ErrorAndFilesetStatus actionActivateFileset(uint revisionID, bool isDependency, uint associationID);
    ErrorAndFilesetStatus actionMakeFilesetPassive(uint revisionID, uint version, uint filesetID);
    ErrorAndFilesetStatus actionDeleteFileset(uint revisionID, uint version, uint filesetID);
    // A held revision becomes a newer version of itself in place.
    ErrorAndFilesetStatus mergeFilesetChanges(uint revisionID, uint newVersion, uint filesetID);
    void removeFromInventories(uint revisionID);
    bool isInstalledByPackageManager(uint revisionID) const;
    void removeScriptStatus(uint revisionID);
    // Runs the revision's installer package after its files are in place: 0 or 8.
    ErrorAndFilesetStatus runInstallerWithID(const FilesetContainerPtr& revision);
    static gpb_installer::InstallerInfoList getInstallerIdentifiersFromProperties(const PListDocument& properties);
    // Reinstall requests queued by setTopFilesetAndDepsForReactivation become fresh action chains.
    void handleReactivations();
    void reactivateDiskFullStatusFilesets();
    // Drops revisions that claim to be downloading or activating without an action; true when
    // anything changed.
    bool consistencyCheckForDownloadingAndActivatingFilesets();
    std::unordered_set<uint> consistencyRemoveFromInventoryIfBlocked(
        ActionType type, const std::function<bool(const QSharedPointer<FilesetContainer>&)>& predicate);
    bool higherPriorityFilesetFound(uint revisionID);
    // The steps asked of a revision; a test replaces single ones.
    RevisionSteps& revisionSteps() { return _revisionSteps; }

    void setTotalsOfAction(ActionType type);
    void setTotalDownloadsAndActivationsInManifest();
    bool filesetActivationImminent(uint revisionID) const;
    static QVariantList extractListFromList(const QVariant& value);
    void resetCatalog();
    bool isGuiUserLoggedIn() const;
    // Marks that nobody is logged in while reboot filesets or an upgrade restart wait (once).
    void checkForLoggedInUsers();
    void clearLoggedOutState();

    // Work-list store.
    void addActionToWorklist(std::int64_t time, const QByteArray& allowedTimeslot, ActionType type,
                             uint filesetRevisionID, uint version, uint filesetID, bool critical, const QString& name,
                             const QString& revisionName, const QList<ActionDependency>& dependencies,
                             uint associationID, uint distanceToTarget, bool force, std::int64_t rebootDeadline);
    void _addActionToWorklist(const std::shared_ptr<ActionContainer>& action);
    QList<std::shared_ptr<ActionContainer>> getAllActions(uint filesetRevisionID) const;
    QList<std::shared_ptr<ActionContainer>> getAllActions(ActionType type) const;
    QList<std::shared_ptr<ActionContainer>> getAllActions(uint filesetRevisionID, ActionType type) const;
    QList<std::shared_ptr<ActionContainer>> getAllActionsWithDependencies(uint filesetRevisionID,
                                                                          uint dependencyRevisionID) const;
    void removeActionFromWorklist(const std::shared_ptr<ActionContainer>& action);
    void removeActionForFilesetRevision(uint filesetRevisionID, ActionType type);
    void removeAllActionsForFilesetRevision(uint filesetRevisionID);
    void removeActionForFileset(uint filesetID);
    void sortWorklist();

    // Status reports. setFilesetRevisionStatus reports and stores the status (saving the
    // catalog when asked); sendFilesetStatus only reports.
    void setFilesetRevisionStatus(uint revisionID, uint version, FilesetStatusValue status, bool save,
                                  uint associationID, const char* file = "", int line = 0) override;
    void sendFilesetStatus(FilesetStatusValue status, uint revisionID, uint version, int percentage,
                           uint associationID, const char* file = "", int line = 0) override;
    void setScriptStatus(uint revisionID, const gpb_client::FilesetScriptStatus& status) override;
    // A package installer script's result, kept for the revision's next status.
    void sendInstallerScriptStatus(uint revisionID, int exitCode, const QString& scriptPath);
    QList<gpb_client::FilesetScriptStatus> scriptStatus(uint revisionID) const;
    void getFullStatus(gpb_client::FilesetStatusList& list) const;
    JsonObjectList<HXIFileset> getListForInventory() const;
    QList<QSharedPointer<FilesetContainer>> inventoryContainers() const; // ascending revision IDs
    void removeFilesetWithRequirementsFailure(uint revisionID);
    // The file (folder) paths that revisions other than `revisionID` use: active ones and those
    // whose activation is due.
    void getAllWaitingAndActivepaths(std::unordered_set<QString>& paths, uint revisionID) const override;
    void getAllWaitingAndActiveFolders(std::unordered_set<QString>& paths, uint revisionID) const override;
    FilesetStatusValue getLicenseStatus(uint revisionID) const override;
    QSharedPointer<FilesetContainer> inventoryFileset(uint revisionID) const;
    int filesetInstallType(uint revisionID) const;

    // Catalog file (CatalogFile.cpp).
    bool saveCatalog() const;
    static void saveInventoryToCatalog(QIODevice& file, const Inventory& inventory);
    bool readSavedCatalog();
    // The reader over bytes already in memory; path names the file in log lines. False (and
    // nothing but the imaging paths and the software-update set changed) when they are invalid.
    bool readCatalogFrom(const QByteArray& bytes, const QString& path);
    Inventory readInventoryFromCatalog(QIODevice& file, qint64& bytesRead, quint32 count);
    void saveInfoAboutFilesetsInstalledViaKiosk() const;
    void saveScriptStatus() const;
    void loadInfoAboutFilesetsInstalledViaKiosk();
    void loadScriptStatus();
    void saveReinstallCounters() const;
    void saveDependentRevisions() const;
    // Writes the settings store out, readable by all and writable by root only.
    void syncSettings() const;
    void loadDependentRevisions();

    // Writes the status picture of the saved catalog to standard output and returns it. Reads
    // only: a saved catalog it cannot read is left where it is for the daemon, said on standard
    // error, and a null text returned.
    static QString printCatalogStatus();
    // While one lives, reading the saved catalog changes nothing on disk (the status print);
    // catalogs read after it has gone set a damaged file aside again.
    class ReadOnlyCatalogFile {
    public:
        ReadOnlyCatalogFile();
        ~ReadOnlyCatalogFile();
        ReadOnlyCatalogFile(const ReadOnlyCatalogFile&) = delete;
        ReadOnlyCatalogFile& operator=(const ReadOnlyCatalogFile&) = delete;
        static bool active();

    private:
        bool m_previous;
    };

    // Asks the server for the restrictions ("HXgr" with the user id) and hands their payloads
    // to the policy hooks; true when answered.
    bool checkRestrictions();
    bool sendLoggedInUsersToServer();
    bool downloadUserManifestFile();
    bool downloadDynamicUserManifestFiles();
    QList<QString> manifestPathsForSmartFilters() const;
    void purgeUnusedSmartFilterManifests();
    void deleteObsoleteUserManifests(uint count);
    bool updateWorklistFromManifests();

    // Manifest processing (CatalogManifests.cpp).
    bool processManifestFiles(const QList<QString>& paths);
    // Held revisions that stopped meeting their requirements while "applyToActive" asks for it
    // are removed (a skip request keeps them, marked skipped).
    void deleteObsoleteFilesets();
    bool loadManifestFiles(const QList<QString>& paths, LoadedManifests& loaded);
    static bool loadManifestFile(const QString& path, gpb_client::UserManifest& manifest);
    void loadDeploymentExclusions(const LoadedManifests& loaded);
    bool processManifests(ManifestMap& map, const LoadedManifests& loaded, bool& newManifestSeen,
                          bool& newManifestPathSeen, int* modelNumber);
    bool processManifest(ManifestMap& map, const std::pair<QString, gpb_client::UserManifest>& manifest,
                         std::deque<gpb_client::UserManifestSingleApplyDDMConfig>& queue, bool isNewManifest,
                         int* modelNumber);
    void addExcludedFileset(uint revisionID, const QSharedPointer<FilesetContainer>& fileset);
    void resolveConflictingActivationPeriods(ManifestMap& map);
    void createWorklistEntries(const ManifestMap& merged, std::unordered_set<uint>& assigned,
                               const QHash<uint, uint>& portalInstalled, QHash<uint, FilesetStatusValue>& statuses);
    void processFilesetNotInInventory(gpb_client::UserManifestFileset& entry, const QString& filesetName,
                                      const QString& revisionName);
    void processFilesetInInventory(gpb_client::UserManifestFileset& entry, const QString& filesetName,
                                   const QString& revisionName);
    void addKioskFilesetToNotAvailable(const gpb_client::UserManifestFileset& entry,
                                       const QHash<uint, uint>& portalInstalled);
    bool executeRemoteWipe();

    // Imaging manifests (CatalogImaging.cpp).
    struct ImagingClientInfo {
        ucgid_t clientID;
        QString clientName;
        QString serialNumber;
        QStringList macAddresses;
        bool locked = false;
    };
    bool downloadImagingManifestFile();
    bool processImagingManifestFiles(const QList<QString>& paths);
    bool processImagingManifestPath(std::unordered_set<uint>& processedRevisions, const QString& path,
                                    int* modelNumber);
    // The folder the activated imaging fileset's files lie in, kept for the appliance.
    void recordImagingPath(const QSharedPointer<FilesetContainer>& revision);
    // Whether a server exchange is due now (tickleInterval, and every 10 s in the first 30 s
    // after start-up); sets the descriptive status text.
    bool shouldAttemptServerConnection();
    // Queues one reinstall request (top revision id, its dependencies) for the next work-list
    // pass; ignored while the server does not allow this client.
    void setTopFilesetAndDepsForReactivation(const std::pair<uint, QList<uint>>& request);

    // Main-controller hooks that arrive with their own work.
    void updateProfilesInstallType();

    // How each profile was installed, per scope (1 the system, any other value the active
    // user): 1 by the daemon with the profiles command, 2 by the MDM server.
    // Not enrolled: always 1; enrolled and nothing recorded: 2.
    int profileInstallType(const QString& profileID, int scope) const override;
    void setProfileInstallType(const QString& profileID, int scope, int type) override;
    // The scope names (1 "system" only, 2 the user scopes only) that hold a record of the profile.
    QStringList usersForProfileByType(const QString& profileID, int scope) const override;
    // Forgets the profile in the system scope (1) or in every user scope (other values).
    void removeInstalledByInfo(const QString& profileID, int scope) override;
    // How a profile was installed, by name: these three have no caller in the daemon.
    bool isInstalledByMDMServer(const QString& profileID, int scope) const;
    void setInstalledByProfilesCommand(const QString& profileID, int scope);
    void setInstalledByMDMServer(const QString& profileID, int scope);
    // The scope names whose recorded install type for the revision's profile equals `type`.
    QStringList usersForProfileInstalledBy(const QSharedPointer<FilesetContainer>& revision, int type) const;

    // Portal offer (CatalogPortalOffer.cpp).
    void updateKioskFilesetsWithProperties();
    void updateKioskFilesetsWithInventory();
    void checkInstallabilityFlags();
    gpb_kiosk::KioskFileset_KiokInstallability filesetInstallability(const gpb_kiosk::KioskFileset& fileset) const;
    gpb_kiosk::KioskFileset_KiokInstallability filesetUninstallability(const gpb_kiosk::KioskFileset& fileset) const;
    gpb_kiosk::KioskFileset_KiokInstallability filesetReinstallability(const gpb_kiosk::KioskFileset& fileset) const;
    bool shouldKioskFilesetBeMadeAvailable(const gpb_server::FilesetProperty& property,
                                           const gpb_kiosk::KioskFileset& fileset,
                                           const QList<gpb_server::FilesetProperty>& dependencies,
                                           const gpb_installer::InstallerInfoList& installerIds,
                                           ErrorAndFilesetStatus& status);
    QList<gpb_server::FilesetProperty> kioskFilesetDependencyProperties(
        const gpb_kiosk::KioskFileset& fileset, const QMap<uint, gpb_server::FilesetProperty>& properties);
    static bool isKioskPatchInstallerFilesetInstalled(const gpb_installer::InstallerInfoList& list, bool checkVersion);
    // The manifest portal fileset's availability window is open now.
    bool isKioskFilesetAvailable(const gpb_client::UserManifestFileset& entry) const;
    bool isDependencyOfAssociatedKioskFilesets(uint revisionID) const;
    void updateKioskCategories();

    // Portal synchronisation (CatalogPortalSync.cpp) and uninstall scheduling
    // (CatalogPortalUninstall.cpp).
    void syncWithKioskController(bool publish);
    // The offer, the server connection and the enrolment shown to the portals as they are now,
    // without the portal's requests (the pass's sync answers those).
    void showOfferInPortal();
    // True when a deleteFiles action was queued.
    bool scheduleUninstallFileset(const gpb_kiosk::KioskFileset& fileset);

    // App licences (CatalogAppLicences.cpp).
    int createLicenseAssociation(uint revisionID, uint appLinkID, const QString& fingerprint, bool kiosk,
                                 uint licenseAssignment);
    void deleteLicenseAssociation(uint revisionID, const QString& fingerprint);
    void uninstallLicenseAssociation(uint appLinkID, const QString& fingerprint);
    // False when the installation is postponed.
    bool installVPPFileset(const QSharedPointer<FilesetContainer>& revision, int appLinkType);
    // True when this client itself asks for (and releases) the licences of that app-link type:
    // books always, apps only while the MDM service does not manage the device.
    bool clientAssociates(int appLinkType) const;
    // Asks for the licence report (answered in slotLicenseReportComplete) unless imaging, on a
    // platform without app licences or while the licence service has no host.
    void requestLicenseReport();

    // MDM information (CatalogMdmInformation.cpp).
    void updateMacMDMInformation(bool inventoryRequest, bool verifyRequested);
    void slotSetMDMProfileListReceived(const QMap<QString, QVariant>& payload, const NetworkReply& reply,
                                       bool inventoryRequest, bool verifyRequested);
    // The Windows-profile form of the report: builds and logs it, posts nothing; no caller.
    void updateWinMDMInformation(bool force);
    void slotSetWinMDMProfileListReceived(const QMap<QString, QVariant>& payload, const NetworkReply& reply, bool force);

    // Tests only: back to a new catalog's state (and its server connection's flags); nothing
    // is read from or written to disk.
    void resetForTests();
    // Tests only: resetForTests of the process's catalog when one was made; makes none (the
    // catalog's construction reads and logs).
    static void resetInstanceForTests();
    // Tests only: runs in place of the model check.
    void setModelCheckForTests(std::function<void(bool force)> check);

    // Tests only: each inserts only when the key is absent and says whether it changed anything.
    bool QAaddFilesetToInventory(uint revisionID, FilesetContainer* fileset);
    bool QAaddFilesetToInventory(uint revisionID, QSharedPointer<FilesetContainer> fileset);
    bool QAaddFilesetToExcludedFilesetsList(uint revisionID, QSharedPointer<FilesetContainer> fileset);
    bool QAddFilesetToKiosk(uint revisionID, const gpb_kiosk::KioskFileset& fileset);
    bool QAdeleteFilesetFromInventory(uint revisionID);
    bool QAaddFilesetWithRequirementFailure(uint revisionID, QSharedPointer<FilesetContainer> fileset);
    bool QAdeleteFilesetWithDependencyFailure(uint revisionID);
    bool QAaddFilesetIdToSUFilesets(uint revisionID);
    void QAaddRevisionToDroppedInConflictRevisions(uint revisionID, uint conflictRevisionID, bool value);

    // Tests only: each set member replaces the fileset operation of the same name.
    struct OperationOverrides {
        std::function<ErrorAndFilesetStatus(uint revision, uint version, uint filesetID, const QString& name,
                                            const QString& revisionName, std::int64_t rebootDeadline,
                                            uint associationID, uint distanceToTarget)>
            actionDownloadFilesetContainer;
        std::function<ErrorAndFilesetStatus(uint revision, uint version, uint filesetID)>
            actionDownloadNewFilesetContainer;
        std::function<ErrorAndFilesetStatus(uint revision, uint version)> actionDownloadFilesetFiles;
        std::function<ErrorAndFilesetStatus(uint revision, bool asDependency, uint associationID)>
            actionActivateFileset;
        std::function<ErrorAndFilesetStatus(uint revision, uint version, uint filesetID)> actionMakeFilesetPassive;
        std::function<ErrorAndFilesetStatus(uint revision, uint version, uint filesetID)> actionDeleteFileset;
        std::function<ErrorAndFilesetStatus(uint revision, uint version, uint filesetID)> mergeFilesetChanges;
        std::function<bool(uint revision)> isInstalledByPackageManager;
        std::function<bool()> isMDMEnrolled;
        std::function<bool(const QByteArray& timeslot)> isScheduleAllowed;
        // The POST of the imaging mappings to the local appliance: its error text, empty on success.
        std::function<QString(const QByteArray& body)> postImagingMappings;
    };

    // The model the catalog holds and the computer's client id, as the catalog file keeps them.
    qint32 modelNumber() const;
    ucgid_t userID() const;
    // Set when a manifest pass changed the set of assigned filesets; the main controller clears it.
    bool filesetSetChanged() const;
    void setFilesetSetChanged(bool changed);
    bool isSelectedByDefault(uint revisionID) const;
    // The portal offer by revision.
    const std::map<uint, gpb_kiosk::KioskFileset>& kioskFilesets() const;

private:
    // Tests reach the data through this one class.
    friend class ::CatalogTestAccess;

    PrefManager& _prefs;
    StatusServer& _status;

    // The data of each concern lives in its owner; the const accessors keep const methods reading.
    struct State;
    std::unique_ptr<State> _state;
    WorkList& workList();
    const WorkList& workList() const;
    ManifestPlan& manifestPlan();
    const ManifestPlan& manifestPlan() const;
    PortalOffer& portalOffer();
    const PortalOffer& portalOffer() const;
    Licences& licences();
    const Licences& licences() const;
    RebootPlan& rebootPlan();
    const RebootPlan& rebootPlan() const;
    CatalogFileState& fileState();
    const CatalogFileState& fileState() const;
    ImagingState& imagingState();
    const ImagingState& imagingState() const;

    // Installed by the setters above.
    std::function<void(const QVariantList& payloads)> newPolicyHook;
    std::function<bool(bool force)> blockerScriptHook;
    std::function<bool(bool)> rebootHook;
    bool _connected = false;
    // Connected until a retry said the connection was lost; nothing else decided since.
    bool _connectionLostInRetry = false;
    std::int64_t _startTime = 0;
    Inventory _inventory;
    Inventory _filesetsWithRequirementFailure;
    Inventory _deferredInventory;
    ServerConnection* _serverConnection;
    std::unique_ptr<KioskServer> _kioskServer;
    DependenciesDB _dependenciesDB;
    OperationOverrides operationsForTests;

Q_SIGNALS:
    void catalogChanged();
    void wasReset();
    void filesetStatusChanged(uint revisionID, FilesetStatusValue status, uint time, float progress = 0);
    void rebootMessageChanged(const QString& message, const QString& detail);
    void connected(bool connected);
    void updatesFound(bool found);
    void newModelNumber(uint modelNumber);

public Q_SLOTS:
    void checkForNewModel(bool force = false);
    void processWorklist();
    void checkAllFilesets(bool onlyProfiles, bool reportAsVerification = false, bool priority = false);
    void sendFullStatus();
    void slotLicenseReportComplete(const NetworkReply& reply);

public:
    // Work-list pass, dispatch, failure handling, restarts
    // One action: held back when not due or outside its timeslot, refused on an inventory-only
    // client for a non-critical revision, otherwise run by the handler of its type.
    ErrorAndFilesetStatus processAction(const std::shared_ptr<ActionContainer>& action);
    ErrorAndFilesetStatus processCheckRequirementsAction(const std::shared_ptr<ActionContainer>& action);
    ErrorAndFilesetStatus processDownloadFilesAction(const std::shared_ptr<ActionContainer>& action);
    ErrorAndFilesetStatus processActivateFilesAction(const std::shared_ptr<ActionContainer>& action);
    ErrorAndFilesetStatus processMakeFilesPassiveAction(const std::shared_ptr<ActionContainer>& action);
    ErrorAndFilesetStatus processDeleteFilesAction(const std::shared_ptr<ActionContainer>& action);
    ErrorAndFilesetStatus processUpdateFilesAction(const std::shared_ptr<ActionContainer>& action);
    ErrorAndFilesetStatus processUpdateDependenciesAction(const std::shared_ptr<ActionContainer>& action);
    bool canIgnoreCheckRequirements(uint revisionID, uint version) const;

    // The fate of an action after its result: removed, postponed, replaced or put on the
    // logout list (revisions waiting for the user to log out).
    void processActionErrorCode(QList<uint>& logoutList, const std::shared_ptr<ActionContainer>& action,
                                ErrorAndFilesetStatus code);
    static qint32 delayTimeForError(int code);
    void postponeFilesetRevisionAction(ActionType type, uint revisionID, qint32 seconds);
    void postponeDownloadAndActivationTime(uint revisionID, qint32 seconds);
    void postponeAllSimilarFilesetActivations(std::int64_t oldTime, std::int64_t newTime);
    void forgetRebootingFilesetsOf(const std::shared_ptr<ActionContainer>& action);
    // An activation that failed with a status it cannot be started from again leaves the work
    // list (its status has been reported); true when it did. A full check or a new model plans
    // it anew.
    bool endFailedActivation(const std::shared_ptr<ActionContainer>& action, ErrorAndFilesetStatus code);
    bool isDependencyOfInstalledFilesets(uint revisionID) const;

    // Restart installation.
    void scheduleLogoutAndReboot(uint revisionID);
    void scheduleForceReboot(uint revisionID);
    std::int64_t getSmallestRebootDeadlineTime(RebootOption option) const;
    void refreshUpgradeRebootState(const QString& markerPath);
    bool isRebootInstallAction(const std::shared_ptr<ActionContainer>& action) const;
    bool isFailedRebootInstall(const std::shared_ptr<ActionContainer>& action, ErrorAndFilesetStatus code) const;
    bool postponeRebootFilesetsActivationTime(const QList<uint>& logoutList);
    void releaseUserIfRebootInstallStopped(bool failedBeforeReboot);
    bool hasPendingRebootInstallWork() const;
    bool isRebootInstallRunning() const;
    void bringRebootInstallActionsForward();
    bool mayRequestReboot() const;
    bool isRebootDue() const;
    bool isRebootWaitingForUserConfirmation() const { return false; }
    static int rebootMode(const PListDocument& properties);

    // ProfileHelper::isMDMEnrolled, or its override.
    bool mdmEnrolled() const override;
    void connectRevision(FilesetContainer* revision) override;

private:
    // Fileset operations
    RevisionSteps _revisionSteps = RevisionSteps::defaults();
    static QString describe(const FilesetContainer& revision);

    void setupCatalog();

    // Steps of processManifestFiles and resolveConflictingActivationPeriods (CatalogManifests.cpp).
    struct ManifestPassBefore;
    ManifestPassBefore snapshotPortalState();
    void clearPassState(ManifestPassBefore& before);
    bool loadAndMerge(const QList<QString>& paths, ManifestMap& merged, bool& newManifestSeen,
                      bool& newManifestPathSeen, int& modelNumber);
    void returnUnassignedLicences();
    void dropUnassignedRevisions(const std::unordered_set<uint>& assigned, bool invOnly);
    bool dropUnassignedRequirementFailures(const std::unordered_set<uint>& assigned, bool invOnly);
    void reportStatusChanges(const ManifestPassBefore& before, const QHash<uint, FilesetStatusValue>& statuses);
    void dropUnwantedActions(const std::unordered_set<uint>& assigned);
    void adoptNewModelNumber(int modelNumber);
    std::unordered_set<uint> acceptInOrder(ManifestMap& map, const QList<uint>& order,
                                           const QHash<uint, QList<ConflictInfo>>& conflicts, std::int64_t now);
    // Steps of syncWithKioskController (CatalogPortalSync.cpp).
    struct PortalRequests;
    gpb_kiosk::ControllerState controllerStateToShow(bool inventoryOnly);
    void clearOfferWhenServerLost(gpb_kiosk::ControllerState& state) const;
    void addUserProfiles(gpb_kiosk::ControllerState& state) const;
    void noteLogout();
    void answerPortalRequests(gpb_kiosk::ControllerState& state, PortalRequests& requests);
    const gpb_kiosk::KioskFileset* offeredFor(const gpb_kiosk::KioskFileset& request, const char* asked) const;
    QList<gpb_kiosk::KioskFileset> installRequested(PortalRequests& requests);
    void scheduleUninstallForPortal(const gpb_kiosk::KioskFileset& f, PortalRequests& requests);
    void uninstallRequested(PortalRequests& requests, const QList<gpb_kiosk::KioskFileset>& ownUninstalls);
    void reinstallRequested(PortalRequests& requests);
    void reportFailedInstalls(PortalRequests& requests);
    void publishOfferedState(gpb_kiosk::ControllerState& state, const PortalRequests& requests);
    void refreshDownloadCounts();
    void publishRebootState(gpb_kiosk::ControllerState& state, bool publish);
    void addServerSettings(gpb_kiosk::ControllerState& state);
    bool refreshPortalOffer();
    // Steps of processFilesetInInventory and createWorklistEntries (CatalogManifests.cpp) and of
    // updateKioskFilesetsWithProperties (CatalogPortalOffer.cpp).
    struct DependencyLists;
    struct HeldEntry;
    void queueFor(const HeldEntry& h, std::int64_t time, ActionType type, const QList<ActionDependency>& deps);
    void followAssociation(FilesetContainer& held, uint revisionID, const gpb_client::UserManifestFileset& entry);
    DependencyLists heldEntryDependencies(const gpb_client::UserManifestFileset& entry, std::int64_t now);
    void queueInstallSet(const HeldEntry& h, const QList<ActionDependency>& deps);
    void updateOrRetryHeld(const HeldEntry& h, const QSharedPointer<FilesetContainer>& held,
                           const DependencyLists& lists, std::int64_t now);
    bool reinstallWanted(FilesetContainer& held) const;
    void resumeUnfinished(const HeldEntry& h, const FilesetContainer& held, const QList<ActionDependency>& deps);
    void scheduleEndOfPeriod(const HeldEntry& h, const FilesetContainer& held, const QList<ActionDependency>& deps);
    struct EntryWalk;
    std::unordered_set<uint> revisionsWithoutActions(const ManifestMap& merged);
    void recordLicence(const gpb_client::UserManifestFileset& entry, const QString& fingerprint);
    void recordInstallType(const gpb_client::UserManifestFileset& entry);
    void withdrawPortalOffers(uint filesetID, EntryWalk& walk);
    bool offerPortalEntry(const gpb_client::UserManifestFileset& entry, EntryWalk& walk);
    static int rebootModeWithDependencies(const PListDocument& properties, const gpb_kiosk::KioskFileset& fileset,
                                          const QMap<uint, gpb_server::FilesetProperty>& dependencyProperties);
    void markInstalledOnSystem(const gpb_server::FilesetProperty& property, gpb_kiosk::KioskFileset& fileset,
                               const QString& title);
    struct PortalAnswers;
    bool applyPortalProperties(const gpb_server::FilesetProperty& property, gpb_kiosk::KioskFileset& fileset,
                               const PortalAnswers& answers);
    void forgetPortalInstallsNotOffered();
    // Steps of processWorklist (CatalogWorklist.cpp).
    struct WorklistPass;
    bool worklistPassMayRun();
    bool runDueActions(WorklistPass& pass);
    bool runOneAction(const std::shared_ptr<ActionContainer>& action, WorklistPass& pass);
    void keepInterruptedAction(const std::shared_ptr<ActionContainer>& action, const FilesetContainerPtr& revision,
                               FilesetStatusValue statusBefore, bool activeBefore);
    void handleActionResult(const std::shared_ptr<ActionContainer>& action, ErrorAndFilesetStatus code,
                            WorklistPass& pass);
    void finishCompletedInstallations();
    void afterActionsRan(const WorklistPass& pass);
    void requestDueReboot();
    // Steps of actionActivateFileset (CatalogActivation.cpp).
    int refreshToOfferedVersion(uint revisionID, const FilesetContainer& container);
    int recheckRequirements(uint revisionID, FilesetContainer& container);
    void showActivating(const QString& description);
    bool waitsForLogout(const FilesetContainerPtr& container, uint revisionID, uint associationID,
                        const QString& description);
    ErrorAndFilesetStatus activateInstallAndRunScripts(const FilesetContainerPtr& container, uint revisionID,
                                                       uint associationID, const QString& description);
    int installWithPackageManager(const FilesetContainerPtr& container, const QString& description);
    ErrorAndFilesetStatus resumePostflight(const FilesetContainerPtr& container, FilesetStatusValue statusThen,
                                           uint revisionID, uint associationID, const QString& description);
    void noteRebootingActivation(FilesetContainer& container, uint revisionID, const QString& description);
    // Steps of checkForNewModel (Catalog.cpp).
    void checkForNewModelLoggedOn(bool force);
    bool logOnForModelCheck();
    bool tickleForModelCheck();
    bool clientMayTakeModel();
    void takeImagingModel();
    bool blockedAfterRestrictions(bool matchesChanged, bool force);
    void takeAnnouncedModel(bool matchesChanged);
    // During one manifest walk: revisions that had no action on the work list when it began.
    // Their stale-action removals are no-ops and their new actions need no replacement scan,
    // which keeps a pass over thousands of entries linear.
    bool freshInThisPass(uint revisionID) const { return m_freshRevisions && m_freshRevisions->count(revisionID); }
    void removeStaleAction(uint revisionID, ActionType type);
    void queueAction(std::int64_t time, const QByteArray& allowedTimeslot, ActionType type, uint revisionID,
                     uint version, uint filesetID, bool critical, const QString& name, const QString& revisionName,
                     const QList<ActionDependency>& dependencies, uint associationID, uint distanceToTarget,
                     bool force, std::int64_t rebootDeadline);
    const std::unordered_set<uint>* m_freshRevisions = nullptr;

    std::function<void(bool)> m_modelCheckForTests;

    // Work-list pass, dispatch, failure handling, restarts
    // The operations below go through operationsForTests when it holds one.
    ErrorAndFilesetStatus opDownloadFilesetContainer(uint revision, uint version, uint filesetID, const QString& name,
                                                     const QString& revisionName, std::int64_t rebootDeadline,
                                                     uint associationID, uint distanceToTarget);
    ErrorAndFilesetStatus opDownloadNewFilesetContainer(uint revision, uint version, uint filesetID);
    ErrorAndFilesetStatus opDownloadFilesetFiles(uint revision, uint version);
    ErrorAndFilesetStatus opActivateFileset(uint revision, bool asDependency, uint associationID);
    ErrorAndFilesetStatus opMakeFilesetPassive(uint revision, uint version, uint filesetID);
    ErrorAndFilesetStatus opDeleteFileset(uint revision, uint version, uint filesetID);
    ErrorAndFilesetStatus opMergeFilesetChanges(uint revision, uint version, uint filesetID);
    bool opIsInstalledByPackageManager(uint revision);
    bool scheduleAllowed(const QByteArray& timeslot) const;
    // Imaging mode: what the local appliance serves to each device, posted when it changed.
    void updateImagingMappings();
};

// Work-list pass, dispatch, failure handling, restarts: what a held revision's status allows.
// "quiet" leaves out their log lines.
bool canDownload(const QSharedPointer<FilesetContainer>& container);
bool canActivate(const QSharedPointer<FilesetContainer>& container, bool quiet);
bool canIgnoreDownloadAction(const QSharedPointer<FilesetContainer>& container, uint version);
bool canIgnoreActivationAction(const QSharedPointer<FilesetContainer>& container, uint version, bool quiet);
bool canSkipDownloadingFiles(const QSharedPointer<FilesetContainer>& container, uint version);
bool isMDMProfileFileset(const Catalog::Inventory& inventory, uint revisionID);

} // namespace HX
