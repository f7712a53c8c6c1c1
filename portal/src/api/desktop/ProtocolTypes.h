#pragma once
// The enumerations of the portal link with their wire strings, and the routines between them.
// Each enumeration has one constant table (wire string to member, in the table's order); the
// ...ToString routines walk it for the first entry with the member, the ...FromString routines
// look the string up and give a default or nothing for an unknown one.

#include <QString>

#include <algorithm>
#include <optional>
#include <span>
#include <utility>

// Member values are the schema's numbers.
enum class MsgType : int {
    unknown = -1,
    controllerState = 0,
    filesetReq = 1,
    geoLocationReq = 5,
    geoLocationResp = 6,
    startTvSessionRequest = 7,
    uninstallReq = 8,
    installReq = 9,
    reinstallReq = 10,
    getUserNotificationsReq = 12,
    getUserNotificationsResp = 13,
    ackUserNotificationReq = 14,
    newUserNotifications = 15,
    clientStatusReq = 16,
    clientStatusResp = 17,
    verifyReq = 18,
    verifyResp = 19,
    httpGetReq = 20,
    httpGetResp = 21,
};

enum class KioskFilesetStatus : int {
    notInstalled = 0,
    waitingForInstallation,
    downloading,
    installing,
    installed,
    uninstalling,
    reinstall,
    installFailed,
    appStoreVppUserNotAssociated,
    appStoreFatalError,
    appStoreLicenseAssociated,
    appStoreNotEnoughLicenses,
    appStoreNoLicenseNeeded,
    appStoreNoVppUser,
    appStoreVppUserRetired,
    appStoreNoVppToken,
    appStoreInstalled,
    appStoreInstalling,
    appStoreAssetNotDeviceAssignable,
    waitingForDownload,
    mdmEnrollmentMissing,
    mdmOsUpdatePreparing,
    invalid = 66,
};

enum class KioskFilesetInstallability : int {
    installable = 0,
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

enum class KioskFilesetRebootMode : int { none = 0, soft, hard };

enum class KioskInfoFilesetType : int {
    normalFileset = 0,
    appStoreMacApp,
    appStoreiOSApp,
    appStoreBook,
    appStoreUniversalApp,
    profile,
    osUpdate,
    autoPkg,
    winget,
    aptPackage,
};

enum class LicenseAssignmentType : int {
    assignLicenseToUser = 1,
    assignLicenseToDevice = 2,
    assignLicenseToDeviceIfPossible = 3,
};

enum class TrackingState : int { untracked = 0, tracked, missing };

// Travels as its integer code.
enum class GeolocationError : int { permissionsError = 0, closedError = 1, unknownSourceError = 2, noError = 3 };

template <typename T>
using WireTable = std::span<const std::pair<QStringView, T>>;

// The key of the first entry whose value is value, in the table's order; nothing without one.
template <typename T>
std::optional<QString> mapKeyOfValue(WireTable<T> table, const std::optional<T>& value)
{
    if (!value)
        return std::nullopt;
    for (const auto& [key, member] : table) {
        if (member == *value)
            return key.toString();
    }
    return std::nullopt;
}

template <typename T>
std::optional<T> mapLookup(WireTable<T> table, const QString& key)
{
    for (const auto& [wire, member] : table) {
        if (wire == key)
            return member;
    }
    return std::nullopt;
}

template <typename T>
T mapGetOrDefault(WireTable<T> table, const QString& key, T fallback)
{
    return mapLookup(table, key).value_or(fallback);
}

WireTable<MsgType> msgTypeTable();
WireTable<KioskFilesetStatus> filesetStatusTable();
WireTable<KioskFilesetInstallability> filesetInstallabilityTable();
WireTable<KioskFilesetRebootMode> rebootModeTable();
WireTable<KioskInfoFilesetType> filesetTypeTable();
WireTable<LicenseAssignmentType> licenseAssignmentTable();
WireTable<TrackingState> trackingStateTable();

std::optional<QString> msgTypeToString(MsgType value);
// An unknown text is logged ("Unmapped message type: ...") and gives unknown.
MsgType msgTypeFromString(const QString& text);

std::optional<QString> filesetStatusToString(std::optional<KioskFilesetStatus> value);
KioskFilesetStatus filesetStatusFromString(const QString& text);

std::optional<QString> filesetInstallabilityToString(std::optional<KioskFilesetInstallability> value);
std::optional<KioskFilesetInstallability> filesetInstallabilityFromString(const QString& text);

std::optional<QString> rebootModeToString(std::optional<KioskFilesetRebootMode> value);
std::optional<KioskFilesetRebootMode> rebootModeFromString(const QString& text);

std::optional<QString> filesetTypeToString(std::optional<KioskInfoFilesetType> value);
KioskInfoFilesetType filesetTypeFromString(const QString& text);

std::optional<QString> licenseAssignmentToString(std::optional<LicenseAssignmentType> value);
LicenseAssignmentType licenseAssignmentFromString(const QString& text);

std::optional<QString> trackingStateToString(std::optional<TrackingState> value);
std::optional<TrackingState> trackingStateFromString(const QString& text);

GeolocationError codeToError(qint64 code);
