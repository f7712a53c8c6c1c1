#pragma once
// Readers and writers of a fileset's properties list: the one place that knows its keys
// (FilesetPropertyKeys.h), the kinds a fileset can be, and the three layouts in which the server
// has stored its scripts' execution options over time.
//
// Static operations only; they keep no state and run on the caller's thread, which owns the
// document. Readers never fail: an absent key or a value of another kind gives the key's
// default. Truth values are read from booleans and numbers, numbers from numeric values,
// strings from any scalar. Messages are kept as data values holding their binary encoding; one
// that does not decode reads as far as it got (the script layouts are the exception: there the
// decoding decides which layout is used).

#include "core/foundation/ActivationState.h"
#include "core/foundation/FilesetPropertyKeys.h"
#include "core/foundation/HXObjectType.h"
#include "core/foundation/PListDocument.h"
#include "core/foundation/RebootOption.h"

#include "halvex/hx_gpb/HXClientMessages.pb.h"
#include "halvex/hx_gpb/HXDjangoRestMessages.pb.h"
#include "halvex/hx_gpb/KioskProtocol.pb.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <cstdint>
#include <optional>

class FilesetPropertyTools {
public:
    FilesetPropertyTools() = delete;

    using ExecuteFileMap = QMap<quint32, gpb_client::FileToExecute>;
    using EmbeddedScriptMap = QMap<quint32, gpb_client::EmbeddedScript>;

    // Identity and kind.
    static QString getFilesetName(const PListDocument& doc);
    static void setFilesetName(PListDocument& doc, const QString& name);
    // The HXObjectType number; 0 when absent.
    static quint32 filesetSubType(const PListDocument& doc);
    static bool isCritical(const PListDocument& doc);
    static bool getIsHXClientUpgradeKey(const PListDocument& doc);
    static void setIsHXClientUpgradeKey(PListDocument& doc, bool flag);

    // Restart.
    static bool requiresReboot(const PListDocument& doc);
    // The stored integer as one byte; a value that is no integer or does not fit gives 0.
    static RebootOption rebootOption(const PListDocument& doc);

    // Configuration profiles: the schema defaults when absent.
    static hx_rest_server::ProfileAttributes getProfileSettings(const PListDocument& doc);
    static void setProfileSettings(const hx_rest_server::ProfileAttributes& attributes, PListDocument& doc);

    // Store apps.
    static quint32 getIOSAppLinkId(const PListDocument& doc);
    static int getIOSAppLinkType(const PListDocument& doc);
    static quint64 getIOSAppLinkITunesId(const PListDocument& doc);
    static bool getIOSAppLinkInstallOnAppleSilicon(const PListDocument& doc);
    static QString getIOSAppLinkAutomaticAppUpdates(const PListDocument& doc);       // "StoreSettings" when absent
    static QString getIOSAppLinkAllowDownloadsOverCellular(const PListDocument& doc); // "StoreSettings" when absent
    static quint64 getIOSAppLinkEVID(const PListDocument& doc);
    static void setIOSAppLinkInfo(PListDocument& doc, const hx_rest_server::IOSAppLink& link);

    // Installer filesets and Windows options.
    static QString getPatchInstallerName(const PListDocument& doc);
    static void setPatchInstallerName(PListDocument& doc, const QString& name);
    static bool isWin64BitReady(const PListDocument& doc);
    static void setIsWin64BitReady(PListDocument& doc, bool flag);
    static bool isWinRedirectionDisabled(const PListDocument& doc);
    static void setDisableWinRedirection(PListDocument& doc, bool flag);
    // 0 none, 1 Windows installer, 2 Debian package, 3 macOS installer package.
    static quint8 installerPackageType(const PListDocument& doc);

    // Software updates.
    static QString getSoftwareUpdateID(const PListDocument& doc);
    static void setSoftwareUpdateID(PListDocument& doc, const QString& value);
    static QString getSoftwareUpdateVersion(const PListDocument& doc);
    static void setSoftwareUpdateVersion(PListDocument& doc, const QString& value);
    static QString getSoftwareUpdateDescription(const PListDocument& doc);
    static void setSoftwareUpdateDescription(PListDocument& doc, const QString& value);
    static QString getSoftwareUpdateCategory(const PListDocument& doc);
    static void setSoftwareUpdateCategory(PListDocument& doc, const QString& value);
    static quint64 getSoftwareUpdateSize(const PListDocument& doc);
    static void setSoftwareUpdateSize(PListDocument& doc, quint64 value);
    static QString getSoftwareUpdateKB(const PListDocument& doc);
    static void setSoftwareUpdateKB(PListDocument& doc, const QString& value);
    static QString getSoftwareUpdateSupportURL(const PListDocument& doc);
    static void setSoftwareUpdateSupportURL(PListDocument& doc, const QString& value);

    // Package managers.
    static QString getWingetPackageName(const PListDocument& doc);
    static void setWingetPackageName(PListDocument& doc, const QString& value);
    static QString getWingetPackageIdentifier(const PListDocument& doc);
    static void setWingetPackageIdentifier(PListDocument& doc, const QString& value);
    static QString getWingetPublisher(const PListDocument& doc);
    static void setWingetPublisher(PListDocument& doc, const QString& value);
    static QString getWingetPackageUrl(const PListDocument& doc);
    static void setWingetPackageUrl(PListDocument& doc, const QString& value);
    static QString getWingetDescription(const PListDocument& doc);
    static void setWingetDescription(PListDocument& doc, const QString& value);
    static bool isWingetUpgradeAutomatically(const PListDocument& doc);
    static void setWingetUpgradeAutomatically(PListDocument& doc, bool flag);
    static bool isWingetUninstallWhenPassive(const PListDocument& doc);
    static void setWingetUninstallWhenPassive(PListDocument& doc, bool flag);
    static QString getAutopkgPackageName(const PListDocument& doc);
    static void setAutopkgPackageName(PListDocument& doc, const QString& value);
    // autopkgLatestVersion stands for the newest available.
    static QString getAutopkgPackageVersion(const PListDocument& doc);
    static void setAutopkgPackageVersion(PListDocument& doc, const QString& value);
    static QString getAutopkgPackageIdentifier(const PListDocument& doc);
    static void setAutopkgPackageIdentifier(PListDocument& doc, const QString& value);
    static QString getAutopkgPublisher(const PListDocument& doc);
    static void setAutopkgPublisher(PListDocument& doc, const QString& value);
    static QString getAutopkgPackageUrl(const PListDocument& doc);
    static void setAutopkgPackageUrl(PListDocument& doc, const QString& value);
    static QString getAutopkgDescription(const PListDocument& doc);
    static void setAutopkgDescription(PListDocument& doc, const QString& value);
    static bool isAutopkgUninstallWhenPassive(const PListDocument& doc);
    static void setAutopkgUninstallWhenPassive(PListDocument& doc, bool flag);
    static QString getLinuxPackageCatalogId(const PListDocument& doc);
    static QString getLinuxPackageManager(const PListDocument& doc);
    static QString getLinuxPackageName(const PListDocument& doc);
    static QString getLinuxPackageDisplayName(const PListDocument& doc);
    static QString getLinuxPackageDescription(const PListDocument& doc);
    static QString getLinuxPackagePublisher(const PListDocument& doc);
    static QString getLinuxPackageUrl(const PListDocument& doc);
    static bool isLinuxPackageAutoUpgrade(const PListDocument& doc);
    static void setLinuxPackageAutoUpgrade(PListDocument& doc, bool flag);
    static bool isLinuxPackageUninstallWhenPassive(const PListDocument& doc);
    static void setLinuxPackageUninstallWhenPassive(PListDocument& doc, bool flag);
    static QString getLinuxAptSource(const PListDocument& doc);
    static QString getLinuxAptRepoUri(const PListDocument& doc);
    static QString getLinuxAptSuite(const PListDocument& doc);
    // A single string reads as a list of one.
    static QStringList getLinuxAptComponents(const PListDocument& doc);
    static QString getLinuxAptKeyUrl(const PListDocument& doc);
    static QString getLinuxAptKeyFingerprint(const PListDocument& doc);

    // Kinds, from "subType".
    static bool filesetIsProfile(const PListDocument& doc);
    static bool filesetIsWindowsProfile(const PListDocument& doc);
    static bool isImagingFileset(const PListDocument& doc);
    static bool isWindowsImageFileset(const PListDocument& doc);
    static bool isWindowsDriverFileset(const PListDocument& doc);
    static bool isHalvexPolicy(const PListDocument& doc);
    static bool isGooglePolicyFragment(const PListDocument& doc);
    static bool isDDMConfiguration(const PListDocument& doc);
    static bool isDDMAsset(const PListDocument& doc);
    static bool isWindowsSoftwareUpdateFileset(const PListDocument& doc);
    static bool isLinuxSoftwareUpdateFileset(const PListDocument& doc);
    static bool isWingetFileset(const PListDocument& doc);
    static bool isAutopkgFileset(const PListDocument& doc);
    static bool isLinuxAptFileset(const PListDocument& doc);
    // A software-update identifier on a fileset that is neither a Windows nor a Linux update.
    static bool isLegacySoftwareUpdate(const PListDocument& doc);

    // Kinds from the object-type number alone.
    // Fileset types installed on iOS devices: profiles, apps, hosted media, updates, policies
    // and declarative configurations.
    static bool filesetTypeIsiOS(std::uint32_t type);
    // Fileset types of Android (EMM) devices; the policy fileset counts unless excluded.
    static bool filesetTypeIsEMM(std::uint32_t type, bool excludePolicyFileset);
    static bool filesetTypeIsWindowsMDM(std::uint32_t type);

    // Requirements.
    // The platform the fileset's scripts are written for, from its requirements: osxKey,
    // windowsKey or linuxKey; no value without a platform requirement, without a platform
    // word, or when Windows is named together with another platform.
    static std::optional<QString> determineScriptPlatform(const PListDocument& properties);
    // The requirements that limit a fileset to this client's platform.
    static QVariantList requirementForCurrentPlatform();

    // Portal presentation. "kioskInfo", when present, alone answers; otherwise the older keys.
    static gpb_kiosk::KioskInfo getKioskSettings(const PListDocument& doc);
    static void setKioskSettings(PListDocument& doc, const gpb_kiosk::KioskInfo& info);
    static void setKioskSettings(PListDocument& doc, const QString& title, const QString& description);
    static void setKioskCategoryName(PListDocument& doc, const QString& name);
    // The category id, else the first category of the list named as the fileset's category;
    // 0 when neither gives one.
    static quint32 getKioskCategory(const PListDocument& doc, const gpb_kiosk::KioskCategoryResponse& categories);

    // Script phases: 1 to 7 ascending; the translated display name (context "QObject"), the
    // lower-case name and the properties key of one, each empty for values without one.
    static QList<ActivationState> activationStateList();
    static QString activationStateName(ActivationState state);
    static QString activationStateToString(ActivationState state);
    static QString key(ActivationState state);

    // Reading execution options. The per-phase layout is used exactly when "activationScripts"
    // is present; otherwise "filesToExecute" (when it decodes) or "exec" give the activation
    // phase's list, and the other phases have none.
    static bool containsActivationStates(const PListDocument& doc);
    // Empties array, then decodes the phase's list into it; true when the key is present and
    // decodes (a list that does not decode leaves the array empty).
    static bool getExecuteFilesForActivationState(ActivationState state, const PListDocument& doc,
                                                  gpb_client::FileToExecuteArray& array);
    // The older layouts by file ID.
    static ExecuteFileMap parseExecuteFileData(const PListDocument& doc);
    // The phase's entries: replaces the array's contents with the per-phase layout, appends the
    // older layouts' entries for phase 3 otherwise.
    static void parseExecuteFileData(const PListDocument& doc, gpb_client::FileToExecuteArray& array,
                                     ActivationState state);
    // Merges the file's stored options into out (nothing when none are stored).
    static void getExecuteDataForFile(quint32 fileId, const PListDocument& doc, gpb_client::FileToExecute& out);
    static void getExecuteDataForFile(quint32 fileId, const PListDocument& doc, gpb_client::FileToExecute& out,
                                      ActivationState state);
    // The first phase that lists the file; 3 when none does or without the per-phase layout.
    static ActivationState getActivationStateForFileId(const PListDocument& doc, quint32 fileId);
    // The scripts carried in the list itself, by file ID; false when "embeddedScripts" is no
    // dictionary. Entries with a bad key or bad contents are skipped with a debug message.
    static bool getEmbeddedScripts(const PListDocument& doc, EmbeddedScriptMap& scripts);

    // Writing execution options. Every writer of "filesToExecute" also writes "exec" from the
    // same entries, so the two older keys agree.
    static void setExecuteFilesForActivationState(ActivationState state, PListDocument& doc,
                                                  const gpb_client::FileToExecuteArray& array);
    static void setExecuteFileData(const gpb_client::FileToExecuteArray& array, PListDocument& doc);
    // Rebuilds both older keys; an empty map leaves neither.
    static void setExecuteFileData(const ExecuteFileMap& map, PListDocument& doc);
    static void removeExecOptions(PListDocument& doc);
    static void setExecOptionsForFile(const gpb_client::FileToExecute& options, PListDocument& doc);
    static void setExecOptionsForFile(quint32 fileId, bool wait, qint32 waitMinutes, const QStringList& arguments,
                                      const QMap<QString, QString>& environment, bool dosWindow, PListDocument& doc);
    // With the per-phase layout, only into a phase list that is present and decodes; phase 3
    // also rewrites the older keys from its list.
    static void setExecOptionsForFile(quint32 fileId, bool wait, qint32 waitMinutes, const QStringList& arguments,
                                      const QMap<QString, QString>& environment, bool dosWindow, PListDocument& doc,
                                      ActivationState state);
    static void setOldExecOptionsForFile(quint32 fileId, bool wait, quint32 waitMinutes, const QString& arguments,
                                         bool dosWindow, PListDocument& doc);
    // True when something was removed.
    static bool deleteExecuteDataForFile(quint32 fileId, PListDocument& doc);
    static bool deleteExecuteDataForFiles(const QSet<quint32>& fileIds, PListDocument& doc);
    // True when something changed.
    static bool moveExecuteDataToAnotherFile(quint32 sourceId, quint32 targetId, PListDocument& doc);
    // Renumbers the phase lists and the older layouts (not the embedded scripts); with
    // dropUnmapped, entries the map does not name are removed.
    static bool updateExecuteFiles(const QMap<quint32, quint32>& idMap, PListDocument& doc, bool dropUnmapped);
    // Moves the file's entries from one list to another; true when something moved.
    static bool moveFileExecuteData(quint32 fileId, PListDocument& sourceDoc, PListDocument& targetDoc);
    static void setEmbeddedScripts(PListDocument& doc, const EmbeddedScriptMap& scripts);

private:
    static bool getNewExecOptionsFromFilesetProperties(const PListDocument& doc, ExecuteFileMap& map);
    static void getOldExecOptionsFromFilesetProperties(const PListDocument& doc, ExecuteFileMap& map);

    static const QString filesetNameKey;        // "name"
    static const QString halvexPolicyFileIdKey; // "halvexPolicyFileId"
    static const QString fileExecKey;           // "exec"
    static const QString kioskNameKey;          // "kioskName"
    static const QString kioskCategoryIDKey;    // "kioskCategoryID"
    static const QString kioskCategoryNameKey;  // "kioskCategory"
    static const QString kioskRecommendedKey;   // "kioskRecommended"
    static const QString kioskOverrideNameKey;  // "kioskOverrideName"
    static const QString iosApplicationId;      // "iosApplicationId"
    static const QString iosApplicationType;    // "iosApplicationType"
    static const QString iosApplicationITunesID; // "iosApplicationITunesId"
};
