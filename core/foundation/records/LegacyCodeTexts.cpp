#include "core/foundation/records/LegacyCodeTexts.h"

#include <array>

QString VerificationSettingsToString(quint32 setting)
{
    switch (setting) {
    case 0: return QStringLiteral("Self Healing");
    case 1: return QStringLiteral("Download If Missing");
    case 2: return QStringLiteral("Ignore At Verify (Left Behind)");
    default: return QStringLiteral("?");
    }
}

QString OverwriteSettingsToString(quint32 setting)
{
    switch (setting) {
    case 16: return QStringLiteral("No Overwrite");
    case 32: return QStringLiteral("Don't overwrite existing files upon deployment");
    default: return QString();
    }
}

QString HXItemPermissionToString(quint64 permission)
{
    switch (permission) {
    case 0: return QStringLiteral("read / write / delete");
    case 1: return QStringLiteral("read / write");
    case 2: return QStringLiteral("read");
    case 3: return QStringLiteral("no permissions");
    default: return QStringLiteral("?");
    }
}

QString HXObjectTypeToString(quint32 type)
{
    static constexpr quint32 kFirst = 13;
    static constexpr std::array<const char*, 39> kNames = {
        "USER", "GROUP", "CLONE", "FILESET_GROUP", "FILESET", "GROUP_CLONE", "FOLDER", "FILE",
        "ASSOCIATION", "PROFILE_FILESET", "POLICY_FILESET", "iOS_CLIENT", "iTUNES_FILESET",
        "iOS_ENTERPRISE_FILESET", "ANDROID_CLIENT", "ANDROID_PACKAGE_FILESET",
        "iOS_HOSTED_MEDIA_FILESET", "macOS_IMAGE_FILESET", "WIN_IMAGE_FILESET",
        "WIN_DRIVER_FILESET", "WIN_MASTER_IMAGE_FILESET", "iOS_UPDATE_FILESET",
        "CHROMEBOOK_CLIENT", "HALVEX_POLICY_FILESET", "EMM_POLICY_FRAGMENT_FILESET", "EMM_CLIENT",
        "PLAY_STORE_FILESET", "MAC_OS_MDM_UPDATE_FILESET", "WINDOWS_PROFILE_FILESET",
        "WINDOWS_CLOUD_IMAGE_FILESET", "WIN_MASTER_CLOUD_IMAGE_FILESET", "WINGET_FILESET",
        "AUTOPKG_FILESET", "DDM_CONFIG_FILESET", "DDM_ASSET_FILESET", "WIN_UPDATE_FILESET",
        "LINUX_UPDATE_FILESET", "LINUX_APT_FILESET", "CHROMEBOOK_APP_FILESET",
    };
    if (type < kFirst || type - kFirst >= kNames.size())
        return QStringLiteral("?");
    return QString::fromLatin1(kNames[type - kFirst]);
}
