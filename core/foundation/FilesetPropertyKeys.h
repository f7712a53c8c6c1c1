#pragma once
// The keys of a fileset's properties list and the words stored under some of them: one
// immutable constant each, shared by every reader and writer. The few keys only
// FilesetPropertyTools touches are private to it.

#include <QString>

// Identity and kind.
extern const QString filesetSubTypeKey;
extern const QString createdFromKey;
extern const QString isCriticalKey;
extern const QString isHXClientUpgradeKey;
extern const QString fsInternalVersionKey;
extern const QString fsSignedProfileFilesetWithoutVerifyKey;
extern const QString commentKey;
extern const QString fsRevisionIdKey;
extern const QString moveToAllUsersKey;

// Requirements, scheduling and reboot.
extern const QString requirementsKey;
extern const QString applyToActiveKey;
extern const QString priorityKey;
extern const QString rebootKey;
extern const QString rebootOptionKey;
extern const QString authenticatedRestartKey;
extern const QString guiMessageKey;

// Words inside "requirements".
extern const QString platformKey;
extern const QString osxKey;
extern const QString windowsKey;
extern const QString linuxKey;
extern const QString archKey;
extern const QString intelKey;
extern const QString thirty2BitKey;
extern const QString sixty4BitKey;
extern const QString ppcKey;
extern const QString siliconKey;
extern const QString iosKey;
extern const QString systemKey;
extern const QString pantherKey;
extern const QString tigerKey;
extern const QString leopardKey;
extern const QString snowLeopardKey;
extern const QString lionKey;
extern const QString mountainLionKey;
extern const QString mavericksKey;
extern const QString yosemiteKey;
extern const QString elCapitanKey;
extern const QString sierraKey;
extern const QString highSierraKey;
extern const QString mojaveKey;
extern const QString catalinaKey;
extern const QString bigSurKey;
extern const QString montereyKey;
extern const QString venturaKey;
extern const QString sonomaKey;
extern const QString sequoiaKey;
extern const QString tahoeKey;
extern const QString goldenGateKey;
extern const QString futureCompatibilityKey;
extern const QString memoryKey;
extern const QString xpKey;
extern const QString vistaKey;
extern const QString sevenKey;
extern const QString eightKey;
extern const QString eightOneKey;
extern const QString windows10Key;
extern const QString windows11Key;
extern const QString winSrv2008r2Key;
extern const QString winSrv2012Key;
extern const QString winSrv2012r2Key;
extern const QString winSrv2016Key;
extern const QString winSrv2019Key;
extern const QString winSrv2022Key;
extern const QString winSrv2025Key;
extern const QString leopardUpgradeKey;
extern const QString computerNameKey;
extern const QString useClientNameKey;
extern const QString colorKey;

// Files, folders, deletion and verification.
extern const QString ignorePermissionsKey;
extern const QString deleteListKey;
extern const QString deleteActiveKey;
extern const QString deleteVerifyKey;
extern const QString verificationKey;
extern const QString excludeListKey;
extern const QString excludeActiveKey;

// Scripts: the oldest layout, its element keys, the older and the per-phase layouts.
extern const QString kFSPExectuablePropertyArrayID;
extern const QString kFSPExectuableFileID;
extern const QString kFSPExectuableLaunchArgumentStringID;
extern const QString kFSPExecutableWaitToFinishID;
extern const QString kFSPExecutableWaitTimeID;
extern const QString kFSPExecutableLogOutput;
extern const QString kFSExecutableFiles;
extern const QString requirementScriptsKey;
extern const QString preflightScriptsKey;
extern const QString activationScriptsKey;
extern const QString postflightScriptsKey;
extern const QString verificationScriptsKey;
extern const QString preUninstallationScriptsKey;
extern const QString postUninstallationScriptsKey;
extern const QString embeddedScriptsKey;

// Portal presentation.
extern const QString kioskInfoKey;
extern const QString kioskRatingKey;

// Apple apps and configuration profiles.
extern const QString mobileconfigKey;
extern const QString installOnAppleSiliconKey;
extern const QString automaticAppUpdatesKey;
extern const QString automaticAppUpdatesStoreSettings;
extern const QString allowDownloadsOverCellularKey;
extern const QString allowDownloadsOverCellularStoreSettings;
extern const QString allowDownloadsOverCellularAlwaysOn;
extern const QString allowDownloadsOverCellularAlwaysOff;
extern const QString EVIDKey;
extern const QString itunesAppChangeManagementStateKey;
extern const QString iOSHideableAttributeKey;
extern const QString iOSLockableAttributeKey;
extern const QString iOSRemovableAttributeKey;
extern const QString tapToPayScreenLockKey;
extern const QString associatedDomainsKey;
extern const QString associatedDomainsEnableDirectDownloadsKey;
extern const QString appConfigKey;
extern const QString extensionConfigsKey;
extern const QString appOrExtensionDataAssetKey;
extern const QString appOrExtensionConfigSecretsKey;
extern const QString perAppVPNUUIDKey;
extern const QString dnsProxyUUIDKey;
extern const QString contentFilterUUIDKey;
extern const QString relayUUIDKey;
extern const QString assetTypeKey;
extern const QString assetAppConfigKey;
extern const QString chromebookAppBundleIdKey;
extern const QString chromebookAppIdKey;
extern const QString chromebookAppInstallTypeKey;
extern const QString chromebookAppMetadataKey;

// Installer filesets and Windows options.
extern const QString isPatchInstaller;
extern const QString patchInstallerName;
extern const QString patchInstallerInfoList;
extern const QString patchInstallerIdentifier;
extern const QString usePackageUninstaller;
extern const QString customMsiInstallOptions;
extern const QString customMsiUninstallOptions;
extern const QString isWin64BitReadyKey;
extern const QString disableWinRedirection;

// Software updates.
extern const QString softwareUpdateID;
extern const QString softwareUpdateVersion;
extern const QString softwareUpdateDescription;
extern const QString softwareUpdateCategory;
extern const QString softwareUpdateSize;
extern const QString softwareUpdateKB;
extern const QString softwareUpdateSupportURL;
extern const QString softwareUpdateName;
extern const QString softwareUpdatePlatformName;
extern const QString WindowsSoftwareUpdatePlatform;
extern const QString LinuxSoftwareUpdatePlatform;

// Package managers: winget, AutoPkg and Linux packages.
extern const QString wingetPackageName;
extern const QString wingetPackageIdentifier;
extern const QString wingetPublisher;
extern const QString wingetPackageUrl;
extern const QString wingetDescription;
extern const QString wingetUpgradeAutomatically;
extern const QString wingetUninstallWhenPassive;
extern const QString autopkgPackageName;
extern const QString autopkgPackageVersion;
extern const QString autopkgPackageIdentifier;
extern const QString autopkgPublisher;
extern const QString autopkgPackageUrl;
extern const QString autopkgDescription;
extern const QString autopkgUninstallWhenPassive;
extern const QString linuxPackageCatalogId;
extern const QString linuxPackageManager;
extern const QString linuxPackageName;
extern const QString linuxPackageDisplayName;
extern const QString linuxPackageDescription;
extern const QString linuxPackagePublisher;
extern const QString linuxPackageUrl;
extern const QString linuxPackageAutoUpgrade;
extern const QString linuxPackageUninstallWhenPassive;
extern const QString linuxAptSource;
extern const QString linuxAptRepoUri;
extern const QString linuxAptSuite;
extern const QString linuxAptComponents;
extern const QString linuxAptKeyUrl;
extern const QString linuxAptKeyFingerprint;
extern const QString autopkgLatestVersion;
