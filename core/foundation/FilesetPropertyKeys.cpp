#include "core/foundation/FilesetPropertyKeys.h"

// Identity and kind.
const QString filesetSubTypeKey = QStringLiteral("subType");
const QString createdFromKey = QStringLiteral("createdFrom");
const QString isCriticalKey = QStringLiteral("isCritical");
const QString isHXClientUpgradeKey = QStringLiteral("isHXClientUpgrade");
const QString fsInternalVersionKey = QStringLiteral("fsInternalVersionKey");
const QString fsSignedProfileFilesetWithoutVerifyKey = QStringLiteral("fsSignedProfileFilesetWithoutVerifyKey");
const QString commentKey = QStringLiteral("comment");
const QString fsRevisionIdKey = QStringLiteral("previous_default_revision_id");
const QString moveToAllUsersKey = QStringLiteral("moveToAllUsers");

// Requirements, scheduling and reboot.
const QString requirementsKey = QStringLiteral("requirements");
const QString applyToActiveKey = QStringLiteral("applyToActive");
const QString priorityKey = QStringLiteral("priority");
const QString rebootKey = QStringLiteral("reboot");
const QString rebootOptionKey = QStringLiteral("rebootOption");
const QString authenticatedRestartKey = QStringLiteral("authenticatedRestart");
const QString guiMessageKey = QStringLiteral("guiMessage");

// Words inside "requirements".
const QString platformKey = QStringLiteral("platformCheck");
const QString osxKey = QStringLiteral("osxKey");
const QString windowsKey = QStringLiteral("windows");
const QString linuxKey = QStringLiteral("linux");
const QString archKey = QStringLiteral("archCheck");
const QString intelKey = QStringLiteral("intel");
const QString thirty2BitKey = QStringLiteral("32Bit");
const QString sixty4BitKey = QStringLiteral("64Bit");
const QString ppcKey = QStringLiteral("ppc");
const QString siliconKey = QStringLiteral("silicon");
const QString iosKey = QStringLiteral("ios");
const QString systemKey = QStringLiteral("systemCheck");
const QString pantherKey = QStringLiteral("panther");
const QString tigerKey = QStringLiteral("tiger");
const QString leopardKey = QStringLiteral("leopard");
const QString snowLeopardKey = QStringLiteral("snowLeopard");
const QString lionKey = QStringLiteral("lion");
const QString mountainLionKey = QStringLiteral("mountainLion");
const QString mavericksKey = QStringLiteral("mavericks");
const QString yosemiteKey = QStringLiteral("yosemite");
const QString elCapitanKey = QStringLiteral("elCapitan");
const QString sierraKey = QStringLiteral("sierra");
const QString highSierraKey = QStringLiteral("highSierra");
const QString mojaveKey = QStringLiteral("mojave");
const QString catalinaKey = QStringLiteral("catalina");
const QString bigSurKey = QStringLiteral("bigSur");
const QString montereyKey = QStringLiteral("monterey");
const QString venturaKey = QStringLiteral("ventura");
const QString sonomaKey = QStringLiteral("sonoma");
const QString sequoiaKey = QStringLiteral("sequoia");
const QString tahoeKey = QStringLiteral("tahoe");
const QString goldenGateKey = QStringLiteral("goldenGate");
const QString futureCompatibilityKey = QStringLiteral("futureCompat");
const QString memoryKey = QStringLiteral("minimumMemory");
const QString xpKey = QStringLiteral("xp");
const QString vistaKey = QStringLiteral("vista");
const QString sevenKey = QStringLiteral("seven");
const QString eightKey = QStringLiteral("eight");
const QString eightOneKey = QStringLiteral("eightOne");
const QString windows10Key = QStringLiteral("windows10");
const QString windows11Key = QStringLiteral("windows11");
const QString winSrv2008r2Key = QStringLiteral("winSrv2008r2");
const QString winSrv2012Key = QStringLiteral("winSrv2012");
const QString winSrv2012r2Key = QStringLiteral("winSrv2012r2");
const QString winSrv2016Key = QStringLiteral("winSrv2016");
const QString winSrv2019Key = QStringLiteral("winSrv2019");
const QString winSrv2022Key = QStringLiteral("winSrv2022");
const QString winSrv2025Key = QStringLiteral("winSrv2025");
const QString leopardUpgradeKey = QStringLiteral("leopardUpgrade");
const QString computerNameKey = QStringLiteral("computerName");
const QString useClientNameKey = QStringLiteral("useHalvexName");
const QString colorKey = QStringLiteral("color");

// Files, folders, deletion and verification.
const QString ignorePermissionsKey = QStringLiteral("ignoreFolderPermissions");
const QString deleteListKey = QStringLiteral("deleteList");
const QString deleteActiveKey = QStringLiteral("deleteListActive");
const QString deleteVerifyKey = QStringLiteral("deleteAtVerify");
const QString verificationKey = QStringLiteral("atomicVerification");
const QString excludeListKey = QStringLiteral("excludeList");
const QString excludeActiveKey = QStringLiteral("excludeListActive");

// Scripts: the oldest layout, its element keys, the older and the per-phase layouts.
const QString kFSPExectuablePropertyArrayID = QStringLiteral("exec");
const QString kFSPExectuableFileID = QStringLiteral("ID");
const QString kFSPExectuableLaunchArgumentStringID = QStringLiteral("args");
const QString kFSPExecutableWaitToFinishID = QStringLiteral("wait");
const QString kFSPExecutableWaitTimeID = QStringLiteral("wtn#");
const QString kFSPExecutableLogOutput = QStringLiteral("DOZ");
const QString kFSExecutableFiles = QStringLiteral("filesToExecute");
const QString requirementScriptsKey = QStringLiteral("requirementScripts");
const QString preflightScriptsKey = QStringLiteral("preflightScripts");
const QString activationScriptsKey = QStringLiteral("activationScripts");
const QString postflightScriptsKey = QStringLiteral("postflightScripts");
const QString verificationScriptsKey = QStringLiteral("verificationScripts");
const QString preUninstallationScriptsKey = QStringLiteral("preUninstallationScripts");
const QString postUninstallationScriptsKey = QStringLiteral("postUninstallationScripts");
const QString embeddedScriptsKey = QStringLiteral("embeddedScripts");

// Portal presentation.
const QString kioskInfoKey = QStringLiteral("kioskInfo");
const QString kioskRatingKey = QStringLiteral("kioskRating");

// Apple apps and configuration profiles.
const QString mobileconfigKey = QStringLiteral("mobileconfigSettings");
const QString installOnAppleSiliconKey = QStringLiteral("InstallOnAppleSilicon");
const QString automaticAppUpdatesKey = QStringLiteral("AutomaticAppUpdates");
const QString automaticAppUpdatesStoreSettings = QStringLiteral("StoreSettings");
const QString allowDownloadsOverCellularKey = QStringLiteral("AllowDownloadsOverCellular");
const QString allowDownloadsOverCellularStoreSettings = QStringLiteral("StoreSettings");
const QString allowDownloadsOverCellularAlwaysOn = QStringLiteral("AlwaysOn");
const QString allowDownloadsOverCellularAlwaysOff = QStringLiteral("AlwaysOff");
const QString EVIDKey = QStringLiteral("EVID");
const QString itunesAppChangeManagementStateKey = QStringLiteral("itunesAppChangeManagementState");
const QString iOSHideableAttributeKey = QStringLiteral("iOSHideableAttributeKey");
const QString iOSLockableAttributeKey = QStringLiteral("iOSLockableAttributeKey");
const QString iOSRemovableAttributeKey = QStringLiteral("iOSRemovableAttributeKey");
const QString tapToPayScreenLockKey = QStringLiteral("TapToPayScreenLock");
const QString associatedDomainsKey = QStringLiteral("AssociatedDomains");
const QString associatedDomainsEnableDirectDownloadsKey = QStringLiteral("AssociatedDomainsEnableDirectDownloads");
const QString appConfigKey = QStringLiteral("iOSAppConfig");
const QString extensionConfigsKey = QStringLiteral("ExtensionConfigs");
const QString appOrExtensionDataAssetKey = QStringLiteral("DataAsset");
const QString appOrExtensionConfigSecretsKey = QStringLiteral("Assets");
const QString perAppVPNUUIDKey = QStringLiteral("perAppVPNUUID");
const QString dnsProxyUUIDKey = QStringLiteral("dnsProxyUUID");
const QString contentFilterUUIDKey = QStringLiteral("contentFilterUUID");
const QString relayUUIDKey = QStringLiteral("relayUUID");
const QString assetTypeKey = QStringLiteral("assetType");
const QString assetAppConfigKey = QStringLiteral("assetAppConfig");
const QString chromebookAppBundleIdKey = QStringLiteral("bundle_id");
const QString chromebookAppIdKey = QStringLiteral("chromebookAppId");
const QString chromebookAppInstallTypeKey = QStringLiteral("chromebookInstallType");
const QString chromebookAppMetadataKey = QStringLiteral("chromebookAppMetadata");

// Installer filesets and Windows options.
const QString isPatchInstaller = QStringLiteral("isPatchInstaller");
const QString patchInstallerName = QStringLiteral("patchInstallerName");
const QString patchInstallerInfoList = QStringLiteral("patchInstallerInfoList");
const QString patchInstallerIdentifier = QStringLiteral("patchInstallerIndentifier");
const QString usePackageUninstaller = QStringLiteral("useMsiUninstaller");
const QString customMsiInstallOptions = QStringLiteral("customMsiInstallOptions");
const QString customMsiUninstallOptions = QStringLiteral("customMsiUninstallOptions");
const QString isWin64BitReadyKey = QStringLiteral("isWin64BitReady");
const QString disableWinRedirection = QStringLiteral("disableWinRedirection");

// Software updates.
const QString softwareUpdateID = QStringLiteral("softwareUpdateID");
const QString softwareUpdateVersion = QStringLiteral("softwareUpdateVersion");
const QString softwareUpdateDescription = QStringLiteral("softwareUpdateDescription");
const QString softwareUpdateCategory = QStringLiteral("softwareUpdateCategory");
const QString softwareUpdateSize = QStringLiteral("softwareUpdateSize");
const QString softwareUpdateKB = QStringLiteral("softwareUpdateKB");
const QString softwareUpdateSupportURL = QStringLiteral("softwareUpdateSupportURLs");
const QString softwareUpdateName = QStringLiteral("softwareUpdateName");
const QString softwareUpdatePlatformName = QStringLiteral("softwareUpdatePlatformName");
const QString WindowsSoftwareUpdatePlatform = QStringLiteral("Windows");
const QString LinuxSoftwareUpdatePlatform = QStringLiteral("Linux");

// Package managers: winget, AutoPkg and Linux packages.
const QString wingetPackageName = QStringLiteral("wingetPackageName");
const QString wingetPackageIdentifier = QStringLiteral("wingetPackageIdentifier");
const QString wingetPublisher = QStringLiteral("wingetPublisher");
const QString wingetPackageUrl = QStringLiteral("wingetPackageUrl");
const QString wingetDescription = QStringLiteral("wingetDescription");
const QString wingetUpgradeAutomatically = QStringLiteral("wingetUpgradeAutomatically");
const QString wingetUninstallWhenPassive = QStringLiteral("wingetUninstallWhenPassive");
const QString autopkgPackageName = QStringLiteral("autopkgPackageName");
const QString autopkgPackageVersion = QStringLiteral("autopkgPackageVersion");
const QString autopkgPackageIdentifier = QStringLiteral("autopkgPackageIdentifier");
const QString autopkgPublisher = QStringLiteral("autopkgPublisher");
const QString autopkgPackageUrl = QStringLiteral("autopkgPackageUrl");
const QString autopkgDescription = QStringLiteral("autopkgDescription");
const QString autopkgUninstallWhenPassive = QStringLiteral("autopkgUninstallWhenPassive");
const QString linuxPackageCatalogId = QStringLiteral("linuxPackageCatalogId");
const QString linuxPackageManager = QStringLiteral("linuxPackageManager");
const QString linuxPackageName = QStringLiteral("linuxPackageName");
const QString linuxPackageDisplayName = QStringLiteral("linuxPackageDisplayName");
const QString linuxPackageDescription = QStringLiteral("linuxPackageDescription");
const QString linuxPackagePublisher = QStringLiteral("linuxPackagePublisher");
const QString linuxPackageUrl = QStringLiteral("linuxPackageUrl");
const QString linuxPackageAutoUpgrade = QStringLiteral("linuxPackageAutoUpgrade");
const QString linuxPackageUninstallWhenPassive = QStringLiteral("linuxPackageUninstallWhenPassive");
const QString linuxAptSource = QStringLiteral("linuxAptSource");
const QString linuxAptRepoUri = QStringLiteral("linuxAptRepoUri");
const QString linuxAptSuite = QStringLiteral("linuxAptSuite");
const QString linuxAptComponents = QStringLiteral("linuxAptComponents");
const QString linuxAptKeyUrl = QStringLiteral("linuxAptKeyUrl");
const QString linuxAptKeyFingerprint = QStringLiteral("linuxAptKeyFingerprint");
const QString autopkgLatestVersion = QStringLiteral("latest");
