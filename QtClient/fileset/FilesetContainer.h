#pragma once
// One fileset revision as the client knows it: identity, status with the time of its last
// change, the manifest values the catalog attaches, and (once its container file is read) its
// properties, its files and folders with their target paths and the path sets built from them.
// The catalog creates one per revision it tracks, holds it through shared pointers and hears of
// each status change by signal. Main thread only.
//
// Operations marked "parses" read the container file first when it has not been processed and
// then use what is there whatever the outcome; the kind predicates never parse, so before the
// container is read every one of them answers false.

#include "QtClient/fileset/File.h"
#include "QtClient/fileset/Folder.h"

#include "core/foundation/ActivationState.h"
#include "core/foundation/FilesetStatusValue.h"
#include "core/foundation/PListDocument.h"
#include "core/foundation/RebootOption.h"
#include "core/http/NetworkReply.h"

#include "halvex/hx_gpb/KioskProtocol.pb.h"

#include <QFile>
#include <QObject>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <unordered_set>

namespace gpb_client {
class FileToExecute;
class UserManifestFileset;
}
namespace gpb_installer {
class InstallerInfoList;
}
class FilesetSyncProcessor;
class ThirdPartyPackageManager;

namespace HX {

class RevisionOwner;

class FilesetContainer : public QObject {
    Q_OBJECT
public:
    // Activation, passive, delete, update, verification
    // Puts the revision into effect on disk: 0; -1 container unreadable; 11 policy fileset; 22
    // an activation script failed; a download error; a file that could not be placed is never
    // reported as active.
    int activateAllFiles();
    // The result of the last folder's creation, 0 without folders.
    int createAllFolders();
    // Chooses and sets the final status, sets filesActive and reports it.
    void activationComplete();
    QSharedPointer<File> findFileByName(const QString& name) const;
    QSharedPointer<File> findFileByID(uint fileId) const;
    // Registry-difference files have nothing to apply on this platform.
    void activateRegistry(const QSharedPointer<File>& file);
    void makeRegistryPassive(const QSharedPointer<File>& file);

    // 0; -1 container unreadable or an uninstallation script failed; 19 package not removed.
    int makeAllFilesPassive(bool sendStatus);
    // The code and the IDs of the files kept in place for the post-uninstallation scripts.
    std::pair<int, std::set<uint>> makeFilesPassiveTopHalf();
    int makeFilesPassiveBottomHalf(const std::set<uint>& keptFiles, bool sendStatus);
    // 0 or 19 after a full deletion; any other code from the passive step aborts it.
    int deleteAllFiles(bool sendStatus);
    void deleteAllTargetFolders();
    void deleteEmptyFilesetFoldersInFolder(uint folderId);
    // Deletes the paths of "deleteList" when "deleteListActive"; never the root, a protected
    // system path or a folder holding one, and never outside the root.
    void executeDeleteList();
    void deleteFilesetContainer();
    void deleteAllFilesetContainers();
    bool isActiveOrFailedScript() const;
    bool shouldUninstallPackageForFile(bool uninstall, bool fileExists, const QSharedPointer<File>& file) const;
    // The delete-list guard: the cleaned path below the root, or empty when it must not be deleted.
    QString deleteListTargetPath(const QString& entry) const;

    // Brings the disk from the old version (same revision ID) to this one: 0; -1 old container
    // unreadable; 11 policy fileset; a download error.
    int updateFromOldFileset(FilesetContainer& old);
    int updatePassiveFileset(FilesetContainer& old);
    static void moveOneFile(const QSharedPointer<File>& file, const QSharedPointer<Folder>& from,
                            const QSharedPointer<Folder>& to);
    static void renameOneFile(const QSharedPointer<File>& oldFile, const QSharedPointer<File>& newFile,
                              const QSharedPointer<Folder>& folder);
    static bool moveFolder(const QSharedPointer<Folder>& newFolder, const QSharedPointer<Folder>& oldFolder,
                           FilesetContainer& old);

    // The installer package's receipts the properties list ("patchInstallerInfoList"); none when
    // the list is absent or does not parse.
    static gpb_installer::InstallerInfoList installerInfoList(const PListDocument& properties);
    // Self-healing: 0 when done (also for a revision that is not active); -1 container
    // unreadable; the download's code when fetching damaged files failed.
    int verifyAllFilesAndFolders();

    // Fetches the data of the given files into their passive copies; 0 on success. Set by the
    // server connection's owner; unset, the catalog's server connection is asked.
    using FilesFetcher = std::function<int(uint revisionId, uint version, const std::map<uint, QSharedPointer<File>>& files)>;
    static void setFilesFetcher(FilesFetcher fetcher);
    int downloadFiles(const std::map<uint, QSharedPointer<File>>& files);

    using FileMap = std::map<uint, QSharedPointer<File>>;
    using FolderMap = std::map<uint, QSharedPointer<Folder>>;

    // Connects statusUpdated and rebootMessageChanged to the catalog's signals of the same
    // meaning (when a catalog is given); the catalog is not owned.
    FilesetContainer(RevisionOwner* catalog, uint revisionId, uint version, uint filesetId, QString name,
                     QString revisionName, FilesetStatusValue status, long statusTime);

    // Parses.
    PListDocument& properties();

    // True for the statuses 0, 4, 7, 10, 102, 109 and 110, otherwise filesActive.
    bool isActive() const;
    // Skipped (210) counts too.
    bool isActiveOrSkipped() const;
    // Parses; the property "isCritical" (false when absent): acted on even on an inventory-only client.
    bool isCritical();
    // App-licence errors: 101, 103, 104, 105, 106, 108 and 111.
    static bool isVppError(FilesetStatusValue status);
    bool isStatusVPPError() const;
    // Nothing when progress is 0 and the status is unchanged; otherwise stores it with the
    // current time and emits statusUpdated. Reports nothing to the server.
    void setStatus(FilesetStatusValue status, float progress = 0);
    // The display text of the status, with the percentage placeholder where it has one.
    QString statusString(uint installType) const;

    // Parses; data and resource forks of every file, 0 when the container cannot be read.
    std::int64_t totalSizeBytes();
    // Parses; adds the target paths of the files or of the unprotected folders to the set.
    void getActiveFilePathSet(std::unordered_set<QString>& set);
    void getActiveFolderPathSet(std::unordered_set<QString>& set);
    // The highest file ID among the files whose name ends in ".xml" (case-sensitive), 0 for none.
    uint findWinMDMFile() const;

    // Parses the container file "Fileset<revision>v<version>" of the data root into the
    // properties, files and folders, builds the target paths and takes the name and the
    // installer flag from the properties; 0 on success, -1 on any failure. A container of
    // another revision or version, or a damaged one, is deleted so that it is fetched again;
    // one that cannot be opened stays. Later calls find it read; a failed read is tried again.
    int processFilesetContainer();
    // Reads size bytes of properties from the file's position; true when all of them were
    // there (only then are the properties replaced).
    bool processFilesetProperties(QFile& file, qint64 size);
    QString containerPath() const;
    // 0 when the container file is there, else the result of downloadFilesetContainer().
    int ensurePresentFilesetContainer();
    // 0 when the file is present afterwards; 13 when it could not be obtained now; a file
    // error code when the temporary file cannot be created.
    int downloadFilesetContainer();
    // Fetches fork 'F' of a revision (revision ID, version) into a file; 0 on success. Set by
    // the server connection; unset, nothing can be fetched.
    using ContainerFetcher = std::function<int(uint revisionId, uint version, char fork, const QString& path)>;
    static void setContainerFetcher(ContainerFetcher fetcher);
    // The HTTPS fileset storage, tried before the fetcher; set by the server connection while it
    // uses that storage, null otherwise. Setting it forgets the revisions' Queued counts.
    static void setHttpsSyncProcessor(FilesetSyncProcessor* processor);

    // Target paths. The root of every target path: the test root when one is set, else the
    // file-system root ("/", below the system root); it always ends with "/".
    QString getRootPath() const;
    // A test hook for the whole process; the root must end with "/". Empty restores the default.
    static void setQAGlobalRootPath(const QString& root);

    // Results of executeScriptFromTemp besides the script's own exit code.
    static constexpr int kScriptCrashed = File::kScriptCrashed;
    static constexpr int kScriptTimedOut = File::kScriptTimedOut;
    static constexpr int kScriptStopped = File::kScriptStopped;
    static constexpr int kScriptFailedToStart = File::kScriptFailedToStart;
    // Writes size bytes of data as an executable (0755) file named like path's file, in a fresh
    // 0700 folder inside path's folder (made when missing), so no one else can swap the file
    // between writing and running, and nothing already at path is overwritten; runs it as a
    // File of the revision (File::executeScript: its log, its time-out), then deletes it.
    // Returns what executeScript returns. Output is appended to the buffers that are given.
    // Throws ScriptException (22) when the folder or the file cannot be written.
    static int executeScriptFromTemp(const QString& path, uint filesetId, const gpb_client::FileToExecute& options,
                                     const char* data, qint64 size, const PListDocument& properties,
                                     QByteArray* output = nullptr, QByteArray* errorOutput = nullptr);
    // Script phases. Parses. Runs the revision's file scripts of one phase from their target
    // paths, in list order, every one of them even after a failure, and hands each run's
    // record to the catalog; -1 when any returned non-zero (or, for activation, when the
    // container cannot be read), else 0. kScriptStopped when the shutdown stopped a script: the
    // phase ends there and that run is not recorded. Without per-phase lists only activation
    // (3) runs.
    int executeAllFilesetExecutables(ActivationState state);
    // A phase of file scripts is noted on disk before its first script starts and forgotten
    // when it ends (kept when the stop cut it short): after a kill, the next start finds that
    // it did not end, with the status the revision had as it began.
    std::optional<FilesetStatusValue> scriptPhaseThatDidNotEnd(ActivationState state) const;
    void forgetScriptPhaseRun(ActivationState state);
    // The embedded scripts of the requirements (1) or preflight (2) phase, with the status
    // texts around them. Parses.
    int executeEmbeddedScripts(ActivationState state);
    // 0; 210 when one was skipped; 220 or 22 when one failed (the rest do not run); 11 for
    // another phase or when the properties carry no script contents; 30 when the shutdown
    // stopped one (no record is kept: the phase runs again).
    static int executeEmbeddedScripts(uint revisionId, const PListDocument& properties, ActivationState state);
    // Parses. Whether the per-file execution options list the file.
    bool shouldExecuteFileID(uint fileId);

    // For 99 a new root folder whose target path is getRootPath(); otherwise the revision's
    // folder of that ID, or null.
    QSharedPointer<Folder> findFolderByID(uint id) const;
    // Empty when there is no such folder.
    QString findFolderPathByID(uint id) const;
    // Fills the target paths of every folder and file and the four path sets; a file in a
    // protected system folder is dropped from the revision.
    void buildPathsForAllFilesAndFolders();

    // Kinds, from the properties' "subType" and a few other keys; the static forms take a
    // properties list.
    bool isProfileFileset() const;
    static bool isProfileFileset(const PListDocument& properties);
    bool isWinProfileFileset() const;
    bool isImagingFileset() const;
    bool isWindowsImageFileset() const;
    bool isWindowsDriverFileset() const;
    bool isWindowsSoftwareUpdateFileset() const;
    static bool isWindowsSoftwareUpdateFileset(const PListDocument& properties);
    static bool isLinuxSoftwareUpdateFileset(const PListDocument& properties);
    bool isLinuxAptFileset() const;
    static bool isLinuxAptFileset(const PListDocument& properties);
    bool isWingetFileset() const;
    static bool isWingetFileset(const PListDocument& properties);
    bool isAutoPkgFileset() const;
    static bool isAutoPkgFileset(const PListDocument& properties);
    bool isHalvexPolicy() const;
    bool isDDMConfiguration() const;
    bool isDDMAsset() const;
    bool isMacMDMOSUpdate() const;
    // A store app for macOS: an iTunes fileset whose app link is a macOS or universal app.
    bool isMacITunesAppFileset() const;
    bool getIsLegacySoftwareUpdateFileset() const;
    bool isWin64BitReady() const;
    static bool isWin64BitReady(const PListDocument& properties);
    // True for every fileset but an AutoPkg one, which parses and answers its property.
    bool uninstallWhenMadePassiveAutopkg();

    QString getNameOrIdOrBoth(bool both) const;
    // The text that names a revision in log lines and the status print, for example
    // "Fileset Office, ID 12, revision 2.0, ID 345" (both) or "Fileset Office, revision 2.0".
    static QString getLogDescription(const QString& name, uint filesetId, const QString& revisionName,
                                     uint revisionId, bool both);
    static QString getLogDescription(const gpb_client::UserManifestFileset& entry, bool both);

    RevisionOwner* catalog;
    uint revisionId;
    uint version;
    QString name;
    QString revisionName;
    bool filesActive = false;
    bool containerProcessed = false;
    FilesetStatusValue status;
    std::int64_t statusTime;
    bool patchInstaller = false;
    std::int64_t rebootDeadline = 0;
    FileMap files;
    FolderMap folders;
    QSet<QString> folderPaths; // folders outside the protected locations
    QSet<QString> filePaths;
    QSet<QString> neverOverwritePaths;
    QSet<QString> overwriteIfOlderPaths;
    PListDocument filesetProperties;
    QString appBundleIdentifier;
    uint filesetId;
    uint associationId = 0;
    uint distanceToTarget = 0;
    bool updateAvailable = false;
    // The revisions whose activation activated this one as a dependency.
    std::unordered_set<uint> _dependentRevisions;

Q_SIGNALS:
    void statusUpdated(uint fsid, FilesetStatusValue status, uint time, float progress = 0);
    void rebootMessageChanged(const QString& message, const QString& detail);

public:
    // Requirements, reboot options, package managers, profiles
    // Parses; then the static form with this revision's properties.
    int checkRequirements();
    // 0 when the computer meets the properties' "requirements", else 94 to 98, or what the
    // requirement scripts gave (0, 210, 220, 30 when the shutdown stopped one; any other
    // result 95).
    static int checkRequirements(uint revisionId, const PListDocument& properties);
    // Whether the running macOS is among the versions the list names.
    static bool checkOSRequirements(const QList<QVariant>& requirements);
    // Parses; soft (0) when absent.
    RebootOption rebootOption();
    // Parses; "reboot", or a file installed at /usr/local/etc/halvexReboot.txt.
    bool needsReboot();
    // Parses; "authenticatedRestart".
    bool needsAuthRestart();
    // Parses; emits rebootMessageChanged for a reboot-bound revision.
    void setGuiText();
    // The owning catalog's portal progress (fraction of 1); nothing without a catalog.
    void setGuiProgress(double fraction) const;
    // Per-file portal progress while files are stepped: counts remaining down and passes the
    // status server's fraction on at every fifth of the files (and every 500th).
    class GuiProgressSteps {
    public:
        GuiProgressSteps(const FilesetContainer& owner, std::size_t files);
        void fileDone();

    private:
        const FilesetContainer& m_owner;
        std::size_t m_remaining;
        std::size_t m_step;
    };
    // Parses; the patch-installer flag, or an installer package among the folders (which sets it).
    bool isPatchInstall();
    // Parses; unchanged unless isPatchInstall().
    void getPatchInstallerNameAndPath(QString& name, QString& path);
    // Forwarders to the property readers.
    QString getSoftwareUpdateID();
    // Store apps: invalid while the licence is being checked, else the status to report.
    QVariant activateVPPFileset(int appLinkType);

    // Configuration profiles. The kind tests read the properties as loaded.
    bool isSystemProfileFileset() const;
    bool isUsersProfileFileset() const;
    // Scope 1 the system, 2 the signed-in user: whether the MDM server installed it there.
    bool isMDMProfileFileset(int scope) const;
    // Parses; the settings' profile_id, else the passive profile copy's "PayloadIdentifier".
    QString getProfileID();
    gpb_kiosk::ModelProfile getModelProfile();
    // Highest file ID whose name ends with the suffix; 0 for none.
    uint findSpecialFile(const QString& suffix) const;
    uint findMobileprofileFile() const;
    // Fetches the revision's data (the profile payload of a profile fileset); 0 on success.
    int downloadEveryFile();
    int downloadPassiveProfileIfMissing(const QString& path);
    int installProfile();
    int removeProfile(bool force);
    int updateProfile();
    void verifyProfile();
    bool isProfileScopeChanged();

    // A new manager for a package-manager fileset (the caller owns it), else null.
    virtual std::unique_ptr<ThirdPartyPackageManager> thirdPartyPackageManager();
    // Makes the AutoPkg manager of an AutoPkg revision; the installers above install it. With
    // none installed no revision hands out a manager. Returns the factory installed before.
    using AutopkgManagerFactory = std::unique_ptr<ThirdPartyPackageManager> (*)(FilesetContainer* revision);
    static AutopkgManagerFactory setAutopkgManagerFactory(AutopkgManagerFactory factory);

public Q_SLOTS:
    void slotVerifyVPPLicense();
    void slotVPPLicenseVerified(const NetworkReply& reply);
    // 109 when the app or book is there, 21 while it is not (and polls again).
    FilesetStatusValue slotVerifyAppBundleInstalled(bool report);

private:
    // At most one of each store-app timer is pending, however many licence answers arrive.
    bool _appBundlePollPending = false;
    bool _licenseCheckPending = false;
    // A licence question is out: asking again before its answer would start a second loop.
    bool _licenseRequestPending = false;

private:
    // The HTTPS storage's step of downloadFilesetContainer(): the result to return, or none to
    // go on with the server or a relay.
    std::optional<int> downloadFilesetContainerViaHttps(FilesetSyncProcessor& https);
    static QString _qaRootPath;
    // Reports a status to the server through the catalog (none without a catalog).
    void reportStatus(FilesetStatusValue value);
    QString scriptPhaseMarkerPath(ActivationState state) const;
    void noteScriptPhaseStarted(ActivationState state);
};

} // namespace HX
