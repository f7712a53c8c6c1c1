#pragma once
// The portal's own view of a fileset's state and kind, and the constant tables from the
// daemon's enumerations to them. The portal adds the states of a request made in this portal
// (pending, request sent) to what the daemon reports.

#include "portal/src/api/desktop/ProtocolTypes.h"

#include <QString>

#include <optional>

// Members in their order (their index).
enum class FilesetStatus {
    uninitialized,
    installed,
    notInstalled,
    installationError,
    uninstallationError,
    timeout,
    installationRequestSent,
    uninstallationRequestSent,
    pendingInstallation,
    pendingUninstallation,
    appStoreFatalError,
    appStoreNotEnoughLicenses,
    appStoreNoVppToken,
    appStoreAssetNotDeviceAssignable,
    mdmEnrollmentMissing,
    invalid,
    appStoreNoVppUser,
    appStoreVppUserNotAssociated,
    appStoreVppUserIsRetired,
};

// Members in their order; all is used only by the type filter.
enum class FilesetType { all, update, app, book, profile };

enum class FilesetRebootMode { none, soft, hard };

enum class FilesetInstallability {
    installable,
    uninstallable,
    deviceRequiresMDMEnrolment,
    dependencyIsNotInstallable,
    dependentIsInstalled,
    installed,
    notInstalled,
    notUninstallable,
    reinstallable,
    vppIsNotReinstallable,
};

enum class InstallMode { install, reinstall };

// The catalogue's status filter: only the status installed counts as installed.
enum class FilesetStatusFilter { installed, notInstalled };

// The install-error statuses, then all error statuses (those, uninstallationError and timeout).
bool isInstallErrorStatus(FilesetStatus status);
bool isErrorStatus(FilesetStatus status);

// The member's name ("notInstalled"), the status's text form in messages.
QString filesetStatusName(FilesetStatus status);
QString filesetTypeName(FilesetType type);

// filesetStatusMap: every daemon status has an entry.
FilesetStatus mapFilesetStatus(KioskFilesetStatus status);
// filesetTypeMap: normalFileset has no entry.
std::optional<FilesetType> mapFilesetType(KioskInfoFilesetType type);
FilesetRebootMode mapRebootMode(KioskFilesetRebootMode mode);
FilesetInstallability mapInstallability(KioskFilesetInstallability installability);
