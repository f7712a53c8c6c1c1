#pragma once
// The one number space in which the client states what happened to a fileset revision:
// the status of a revision, the value reported to the server, and the result code of every
// operation on a revision (0 success, any other value the status the revision ends in).
// Values not listed have no meaning of their own and display as the generic error text.

#include <QMetaType>

#include <cstdint>

enum FilesetStatusValue : std::int32_t {
    // Success and life cycle.
    kFSSuccess = 0,
    kFSIdle = 1,
    kFSDownloading = 2,
    kFSDownloaded = 3,
    kFSActive = 4,
    kFSPassive = 5,
    kFSDeleted = 6,
    kFSInstalledSuccessfully = 7,
    kFSInstallFailed = 8,
    kFSDiskFull = 9,
    kFSInstallerRunning = 10,
    kFSError = 11,
    kFSFilesNotFoundOnServer = 12,
    kFSDownloadError = 13,
    kFSAssociated = 14,
    kFSServerDiskFull = 15,
    kFSInstallCancelledByUser = 16,
    kFSMoreRecentVersionInstalled = 17,
    kFSUninstallerRunning = 18,
    kFSUninstallFailed = 19,
    kFSActivating = 21,
    kFSScriptExecutionFailure = 22,
    kFSNotInstalledInventoryOnly = 23,
    kFSInConflict = 24,
    kFSAvailableInKiosk = 25,
    kFSNotAvailableInKiosk = 26,
    kFSClientAboutToClose = 30,

    // Requirements and scheduling.
    kFSRequirementsNotMetWinget = 94,
    kFSRequirementsNotMetScript = 95,
    kFSRequirementsNotMetMemory = 96,
    kFSRequirementsNotMetSystemVersion = 97,
    kFSRequirementsNotMetArchitecture = 98,
    kFSWaitingForHigherPriority = 99,
    kFSSkipped = 210,
    kFSRequirementsNotMetWillNotRetry = 220,
    kFSExcluded = 299,
    kFSRemoteWipeExecuted = 666,
    kFSRequirementsMet = 1024,

    // App licences (volume purchase) and store apps.
    kFSVppFatalError = 101,
    kFSVppLicenseAssociated = 102,
    kFSVppNotEnoughLicenses = 103,
    kFSVppUserMustAcceptInvite = 104,
    kFSVppNoLicenseAssociated = 105,
    kFSVppNoUserForToken = 106,
    kFSVppUserRetired = 107,
    kFSVppNoTokenAssociated = 108,
    kFSInstalledViaAppStore = 109,
    kFSInstallingViaAppStore = 110,
    kFSVppLicenseNotAssignableToDevice = 111,
    kFSNotVppApplication = 112,
    kFSMdmOsUpdateNotSupported = 113,
    kFSPreparingMdmOsUpdate = 114,

    // Dependencies.
    kFSDependencyDownloadFailed = 130,
    kFSDependencyActivationFailed = 131,
    kFSDependencyPassiveFailed = 132,
    kFSDependencyDeleteFailed = 133,
    kFSDependencyUpdateFailed = 134,
    kFSWaitingForLogoutToInstallDependency = 135,
    kFSDependencyFailed = 136,
    kFSDependencyInConflict = 137,
    kFSSupersededByDdmConfiguration = 138,

    // Profiles, applications, software updates and policies.
    kFSProfileInstalled = 2048,
    kFSHandledViaMdm = 2049,
    kFSProfileInstallFailed = 2050,
    kFSProfilesCommandUnsupported = 2051,
    kFSProfilePartiallyInstalled = 3000,
    kFSWindowsProfileRequiresMdm = 3001,
    kFSApplicationMissing = 3500,
    kFSApplicationOutdated = 3501,
    kFSSoftwareUpdateMissing = 3600,
    kFSSoftwareUpdateOutdated = 3601,
    kFSPolicyApplicationBlocked = 3700,
    kFSPolicyAppliedAtVendor = 3701,
    kFSRemovalBlockedAtVendor = 3702,
    kFSPolicyRemovedAtVendor = 3703,

    // Waiting and transient errors.
    kFSFailedCrcValidation = -149,
    kFSWaitingForLogout = -52,
    kFSWaitingForLogoutToActivate = -51,
    kFSWaitingForLogin = -50,
    kFSManifestNetworkError = -32,
    kFSNetworkError = -7,
    kFSWaitingForDravik = -5,
};

Q_DECLARE_METATYPE(FilesetStatusValue)
