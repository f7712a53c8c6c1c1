/*
 * Translates the daemon's status, type, reboot mode and installability values into the portal's
 * own enumerations, classifies error statuses and gives statuses and types a text name. The
 * translations are stateless and do not throw. Some go through a table or a switch with a
 * fallback, while mapInstallability and the name functions rely on the numeric order of the
 * members, so reordering an enumeration in the header has to be matched here.
 */
#include "portal/src/models/FilesetStatus.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// The statuses that mean an installation failed. uninstallationError and timeout are left out on
// purpose of the split: isErrorStatus adds them, so a status listed here counts as an error in
// both tests.
constexpr std::array kInstallErrors{
    FilesetStatus::invalid,
    FilesetStatus::mdmEnrollmentMissing,
    FilesetStatus::appStoreAssetNotDeviceAssignable,
    FilesetStatus::appStoreNoVppToken,
    FilesetStatus::appStoreNotEnoughLicenses,
    FilesetStatus::appStoreFatalError,
    FilesetStatus::appStoreNoVppUser,
    FilesetStatus::appStoreVppUserNotAssociated,
    FilesetStatus::appStoreVppUserIsRetired,
    FilesetStatus::installationError,
};

// Several daemon statuses share one portal status, for example downloading and installing both
// become pendingInstallation, so the table cannot be read backwards. The size must equal the
// number of entries: a larger size would leave zero-valued pairs at the end, which could turn a
// daemon status of value 0 into uninitialized. Request-sent statuses, timeout and
// uninstallationError have no source here and so never come from this mapping.
constexpr std::array<std::pair<KioskFilesetStatus, FilesetStatus>, 23> kStatusMap{{
    {KioskFilesetStatus::notInstalled, FilesetStatus::notInstalled},
    {KioskFilesetStatus::waitingForInstallation, FilesetStatus::pendingInstallation},
    {KioskFilesetStatus::downloading, FilesetStatus::pendingInstallation},
    {KioskFilesetStatus::installing, FilesetStatus::pendingInstallation},
    {KioskFilesetStatus::installed, FilesetStatus::installed},
    {KioskFilesetStatus::uninstalling, FilesetStatus::pendingUninstallation},
    {KioskFilesetStatus::reinstall, FilesetStatus::pendingInstallation},
    {KioskFilesetStatus::installFailed, FilesetStatus::installationError},
    {KioskFilesetStatus::appStoreVppUserNotAssociated, FilesetStatus::appStoreVppUserNotAssociated},
    {KioskFilesetStatus::appStoreFatalError, FilesetStatus::appStoreFatalError},
    {KioskFilesetStatus::appStoreLicenseAssociated, FilesetStatus::notInstalled},
    {KioskFilesetStatus::appStoreNotEnoughLicenses, FilesetStatus::appStoreNotEnoughLicenses},
    {KioskFilesetStatus::appStoreNoLicenseNeeded, FilesetStatus::pendingInstallation},
    {KioskFilesetStatus::appStoreNoVppUser, FilesetStatus::appStoreNoVppUser},
    {KioskFilesetStatus::appStoreVppUserRetired, FilesetStatus::appStoreVppUserIsRetired},
    {KioskFilesetStatus::appStoreNoVppToken, FilesetStatus::appStoreNoVppToken},
    {KioskFilesetStatus::appStoreInstalled, FilesetStatus::installed},
    {KioskFilesetStatus::appStoreInstalling, FilesetStatus::pendingInstallation},
    {KioskFilesetStatus::appStoreAssetNotDeviceAssignable, FilesetStatus::appStoreAssetNotDeviceAssignable},
    {KioskFilesetStatus::waitingForDownload, FilesetStatus::pendingInstallation},
    {KioskFilesetStatus::mdmEnrollmentMissing, FilesetStatus::mdmEnrollmentMissing},
    {KioskFilesetStatus::mdmOsUpdatePreparing, FilesetStatus::pendingInstallation},
    {KioskFilesetStatus::invalid, FilesetStatus::invalid},
}};

} // namespace

bool isInstallErrorStatus(FilesetStatus status)
{
    return std::find(kInstallErrors.begin(), kInstallErrors.end(), status) != kInstallErrors.end();
}

bool isErrorStatus(FilesetStatus status)
{
    return isInstallErrorStatus(status) || status == FilesetStatus::uninstallationError
           || status == FilesetStatus::timeout;
}

FilesetStatus mapFilesetStatus(KioskFilesetStatus status)
{
    // Linear search in which the first match wins, so a second entry for the same daemon status
    // would have no effect.
    for (const auto& [daemon, portal] : kStatusMap) {
        if (daemon == status)
            return portal;
    }
    // Every member has an entry; a value outside the enumeration reads as not installed.
    return FilesetStatus::notInstalled;
}

std::optional<FilesetType> mapFilesetType(KioskInfoFilesetType type)
{
    // There is no default label, so a compiler that checks enumeration switches can point out a
    // newly added member. Both normalFileset and a value outside the enumeration end at nullopt,
    // and the caller has to handle a fileset without a portal type.
    switch (type) {
    case KioskInfoFilesetType::appStoreMacApp:
    case KioskInfoFilesetType::appStoreiOSApp:
    case KioskInfoFilesetType::appStoreUniversalApp:
    case KioskInfoFilesetType::autoPkg:
    case KioskInfoFilesetType::winget:
    case KioskInfoFilesetType::aptPackage:
        return FilesetType::app;
    case KioskInfoFilesetType::appStoreBook:
        return FilesetType::book;
    case KioskInfoFilesetType::profile:
        return FilesetType::profile;
    case KioskInfoFilesetType::osUpdate:
        return FilesetType::update;
    case KioskInfoFilesetType::normalFileset:
        break;
    }
    return std::nullopt;
}

FilesetRebootMode mapRebootMode(KioskFilesetRebootMode mode)
{
    // Anything other than soft or hard, including a value outside the enumeration, falls through
    // to none.
    switch (mode) {
    case KioskFilesetRebootMode::soft:
        return FilesetRebootMode::soft;
    case KioskFilesetRebootMode::hard:
        return FilesetRebootMode::hard;
    case KioskFilesetRebootMode::none:
        break;
    }
    return FilesetRebootMode::none;
}

// Converts by number, not by name, so both enumerations must keep the same members in the same
// order. The value 8, for instance, becomes reinstallable; a member inserted earlier on one side
// only would silently shift the meaning of those after it.
FilesetInstallability mapInstallability(KioskFilesetInstallability installability)
{
    // One member of the same name for each.
    return FilesetInstallability(int(installability));
}

QString filesetStatusName(FilesetStatus status)
{
    // Indexed by the member's value, so a new status needs its name at the same position:
    // pendingInstallation is 8 and picks the ninth text.
    static const char* const names[] = {
    "uninitialized",
    "installed",
    "notInstalled",
    "installationError",
    "uninstallationError",
    "timeout",
    "installationRequestSent",
    "uninstallationRequestSent",
    "pendingInstallation",
    "pendingUninstallation",
    "appStoreFatalError",
    "appStoreNotEnoughLicenses",
    "appStoreNoVppToken",
    "appStoreAssetNotDeviceAssignable",
    "mdmEnrollmentMissing",
    "invalid",
    "appStoreNoVppUser",
    "appStoreVppUserNotAssociated",
    "appStoreVppUserIsRetired",
    };
    const int index = int(status);
    // The range check keeps a value cast from outside the enumeration from reading past the array;
    // 19, one beyond the last name, gives "unknown".
    return index >= 0 && index < int(std::size(names)) ? QString::fromLatin1(names[index]) : QStringLiteral("unknown");
}

QString filesetTypeName(FilesetType type)
{
    // Same order as FilesetType: profile is 4 and the last valid index.
    static const char* const names[] = {"all", "update", "app", "book", "profile"};
    const int index = int(type);
    return index >= 0 && index < int(std::size(names)) ? QString::fromLatin1(names[index]) : QStringLiteral("unknown");
}
