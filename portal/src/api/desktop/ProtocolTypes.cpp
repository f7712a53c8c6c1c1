#include "portal/src/api/desktop/ProtocolTypes.h"

#include "portal/src/utils/PrefixLogger.h"

#include <array>

namespace {


// The wire table's own order; the ToString routines return the first match in it.
constexpr std::array<std::pair<QStringView, MsgType>, 18> kMsgTypes{{
    {u"controllerState", MsgType::controllerState},
    {u"geoLocationReq", MsgType::geoLocationReq},
    {u"geoLocationResp", MsgType::geoLocationResp},
    {u"filesetReq", MsgType::filesetReq},
    {u"uninstallReq", MsgType::uninstallReq},
    {u"installReq", MsgType::installReq},
    {u"reinstallReq", MsgType::reinstallReq},
    {u"getUserNotificationsReq", MsgType::getUserNotificationsReq},
    {u"getUserNotificationsResp", MsgType::getUserNotificationsResp},
    {u"ackUserNotificationReq", MsgType::ackUserNotificationReq},
    {u"newUserNotifications", MsgType::newUserNotifications},
    {u"clientStatusReq", MsgType::clientStatusReq},
    {u"clientStatusResp", MsgType::clientStatusResp},
    {u"verifyReq", MsgType::verifyReq},
    {u"verifyResp", MsgType::verifyResp},
    {u"httpGetReq", MsgType::httpGetReq},
    {u"httpGetResp", MsgType::httpGetResp},
    {u"startTvSessionRequest", MsgType::startTvSessionRequest},
}};

constexpr std::array<std::pair<QStringView, KioskFilesetStatus>, 23> kStatuses{{
    {u"NOT_INSTALLED", KioskFilesetStatus::notInstalled},
    {u"WAITING_FOR_INSTALLATION", KioskFilesetStatus::waitingForInstallation},
    {u"DOWNLOADING", KioskFilesetStatus::downloading},
    {u"INSTALLING", KioskFilesetStatus::installing},
    {u"INSTALLED", KioskFilesetStatus::installed},
    {u"UNINSTALLING", KioskFilesetStatus::uninstalling},
    {u"REINSTALL", KioskFilesetStatus::reinstall},
    {u"INSTALL_FAILED", KioskFilesetStatus::installFailed},
    {u"APP_STORE_VPP_USER_NOT_ASSOCIATED", KioskFilesetStatus::appStoreVppUserNotAssociated},
    {u"APP_STORE_FATAL_ERROR", KioskFilesetStatus::appStoreFatalError},
    {u"APP_STORE_LICENSE_ASSOCIATED", KioskFilesetStatus::appStoreLicenseAssociated},
    {u"APP_STORE_NOT_ENOUGH_LICENSES", KioskFilesetStatus::appStoreNotEnoughLicenses},
    {u"APP_STORE_NO_LICENSE_NEEDED", KioskFilesetStatus::appStoreNoLicenseNeeded},
    {u"APP_STORE_NO_VPP_USER", KioskFilesetStatus::appStoreNoVppUser},
    {u"APP_STORE_VPP_USER_RETIRED", KioskFilesetStatus::appStoreVppUserRetired},
    {u"APP_STORE_NO_VPP_TOKEN", KioskFilesetStatus::appStoreNoVppToken},
    {u"APP_STORE_INSTALLED", KioskFilesetStatus::appStoreInstalled},
    {u"APP_STORE_INSTALLING", KioskFilesetStatus::appStoreInstalling},
    {u"APP_STORE_ASSET_NOT_DEVICE_ASSIGNABLE", KioskFilesetStatus::appStoreAssetNotDeviceAssignable},
    {u"WAITING_FOR_DOWNLOAD", KioskFilesetStatus::waitingForDownload},
    {u"MDM_ENROLLMENT_MISSING", KioskFilesetStatus::mdmEnrollmentMissing},
    {u"MDM_OS_UPDATE_PREPARING", KioskFilesetStatus::mdmOsUpdatePreparing},
    {u"INVALID", KioskFilesetStatus::invalid},
}};

constexpr std::array<std::pair<QStringView, KioskFilesetInstallability>, 10> kInstallability{{
    {u"Installable", KioskFilesetInstallability::installable},
    {u"Uninstallable", KioskFilesetInstallability::uninstallable},
    {u"DeviceRequiresMDMEnrolment", KioskFilesetInstallability::deviceRequiresMDMEnrolment},
    {u"DependencyIsNotInstallable", KioskFilesetInstallability::dependencyIsNotInstallable},
    {u"DependentIsInstalled", KioskFilesetInstallability::dependentIsInstalled},
    {u"Installed", KioskFilesetInstallability::installed},
    {u"NotInstalled", KioskFilesetInstallability::notInstalled},
    {u"NotUninstallable", KioskFilesetInstallability::notUninstallable},
    {u"Reinstallable", KioskFilesetInstallability::reinstallable},
    {u"VPPNotReinstallable", KioskFilesetInstallability::vppIsNotReinstallable},
}};

constexpr std::array<std::pair<QStringView, KioskFilesetRebootMode>, 3> kRebootModes{{
    {u"None", KioskFilesetRebootMode::none},
    {u"Soft", KioskFilesetRebootMode::soft},
    {u"Hard", KioskFilesetRebootMode::hard},
}};

constexpr std::array<std::pair<QStringView, KioskInfoFilesetType>, 10> kFilesetTypes{{
    {u"TypeNormalFileset", KioskInfoFilesetType::normalFileset},
    {u"TypeAppStoreMacApp", KioskInfoFilesetType::appStoreMacApp},
    {u"TypeAppStoreiOSApp", KioskInfoFilesetType::appStoreiOSApp},
    {u"TypeAppStoreBook", KioskInfoFilesetType::appStoreBook},
    {u"TypeAppStoreUniversalApp", KioskInfoFilesetType::appStoreUniversalApp},
    {u"TypeProfile", KioskInfoFilesetType::profile},
    {u"TypeOSUpdate", KioskInfoFilesetType::osUpdate},
    {u"TypeAutopkg", KioskInfoFilesetType::autoPkg},
    {u"TypeWinget", KioskInfoFilesetType::winget},
    {u"TypeAptPackage", KioskInfoFilesetType::aptPackage},
}};

constexpr std::array<std::pair<QStringView, LicenseAssignmentType>, 3> kLicenseAssignments{{
    {u"kAssignLicenseToUser", LicenseAssignmentType::assignLicenseToUser},
    {u"kAssignLicenseToDevice", LicenseAssignmentType::assignLicenseToDevice},
    {u"kAssignLicenseToDeviceIfPossible", LicenseAssignmentType::assignLicenseToDeviceIfPossible},
}};

constexpr std::array<std::pair<QStringView, TrackingState>, 3> kTrackingStates{{
    {u"Untracked", TrackingState::untracked},
    {u"Tracked", TrackingState::tracked},
    {u"Missing", TrackingState::missing},
}};

PrefixLogger& protocolLogger()
{
    static PrefixLogger logger(QStringLiteral("[HXCLD] "));
    return logger;
}

} // namespace

WireTable<MsgType> msgTypeTable() { return kMsgTypes; }
WireTable<KioskFilesetStatus> filesetStatusTable() { return kStatuses; }
WireTable<KioskFilesetInstallability> filesetInstallabilityTable() { return kInstallability; }
WireTable<KioskFilesetRebootMode> rebootModeTable() { return kRebootModes; }
WireTable<KioskInfoFilesetType> filesetTypeTable() { return kFilesetTypes; }
WireTable<LicenseAssignmentType> licenseAssignmentTable() { return kLicenseAssignments; }
WireTable<TrackingState> trackingStateTable() { return kTrackingStates; }

std::optional<QString> msgTypeToString(MsgType value)
{
    return mapKeyOfValue(msgTypeTable(), std::optional(value));
}

MsgType msgTypeFromString(const QString& text)
{
    if (const auto type = mapLookup(msgTypeTable(), text))
        return *type;
    protocolLogger().w(QStringLiteral("Unmapped message type: ") + text);
    return MsgType::unknown;
}

std::optional<QString> filesetStatusToString(std::optional<KioskFilesetStatus> value)
{
    return mapKeyOfValue(filesetStatusTable(), value);
}

KioskFilesetStatus filesetStatusFromString(const QString& text)
{
    return mapGetOrDefault(filesetStatusTable(), text, KioskFilesetStatus::invalid);
}

std::optional<QString> filesetInstallabilityToString(std::optional<KioskFilesetInstallability> value)
{
    return mapKeyOfValue(filesetInstallabilityTable(), value);
}

std::optional<KioskFilesetInstallability> filesetInstallabilityFromString(const QString& text)
{
    return mapLookup(filesetInstallabilityTable(), text);
}

std::optional<QString> rebootModeToString(std::optional<KioskFilesetRebootMode> value)
{
    return mapKeyOfValue(rebootModeTable(), value);
}

std::optional<KioskFilesetRebootMode> rebootModeFromString(const QString& text)
{
    return mapLookup(rebootModeTable(), text);
}

std::optional<QString> filesetTypeToString(std::optional<KioskInfoFilesetType> value)
{
    return mapKeyOfValue(filesetTypeTable(), value);
}

KioskInfoFilesetType filesetTypeFromString(const QString& text)
{
    return mapGetOrDefault(filesetTypeTable(), text, KioskInfoFilesetType::normalFileset);
}

std::optional<QString> licenseAssignmentToString(std::optional<LicenseAssignmentType> value)
{
    return mapKeyOfValue(licenseAssignmentTable(), value);
}

LicenseAssignmentType licenseAssignmentFromString(const QString& text)
{
    return mapGetOrDefault(licenseAssignmentTable(), text, LicenseAssignmentType::assignLicenseToUser);
}

std::optional<QString> trackingStateToString(std::optional<TrackingState> value)
{
    return mapKeyOfValue(trackingStateTable(), value);
}

std::optional<TrackingState> trackingStateFromString(const QString& text)
{
    return mapLookup(trackingStateTable(), text);
}

GeolocationError codeToError(qint64 code)
{
    switch (code) {
    case 0:
        return GeolocationError::permissionsError;
    case 1:
        return GeolocationError::closedError;
    case 2:
        return GeolocationError::unknownSourceError;
    default:
        return GeolocationError::noError;
    }
}
