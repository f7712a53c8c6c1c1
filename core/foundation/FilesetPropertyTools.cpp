#include "core/foundation/FilesetPropertyTools.h"

#include "core/foundation/FilesetPropertyValues.h"
#include "core/foundation/KioskTools.h"

#include <limits>

using namespace HX::fileset_properties;

const QString FilesetPropertyTools::filesetNameKey = QStringLiteral("name");
const QString FilesetPropertyTools::halvexPolicyFileIdKey = QStringLiteral("halvexPolicyFileId");
const QString FilesetPropertyTools::fileExecKey = QStringLiteral("exec");
const QString FilesetPropertyTools::kioskNameKey = QStringLiteral("kioskName");
const QString FilesetPropertyTools::kioskCategoryIDKey = QStringLiteral("kioskCategoryID");
const QString FilesetPropertyTools::kioskCategoryNameKey = QStringLiteral("kioskCategory");
const QString FilesetPropertyTools::kioskRecommendedKey = QStringLiteral("kioskRecommended");
const QString FilesetPropertyTools::kioskOverrideNameKey = QStringLiteral("kioskOverrideName");
const QString FilesetPropertyTools::iosApplicationId = QStringLiteral("iosApplicationId");
const QString FilesetPropertyTools::iosApplicationType = QStringLiteral("iosApplicationType");
const QString FilesetPropertyTools::iosApplicationITunesID = QStringLiteral("iosApplicationITunesId");

// Identity and kind.

QString FilesetPropertyTools::getFilesetName(const PListDocument& doc) { return stringValue(doc, filesetNameKey); }
void FilesetPropertyTools::setFilesetName(PListDocument& doc, const QString& name) { doc.insert(filesetNameKey, name); }
quint32 FilesetPropertyTools::filesetSubType(const PListDocument& doc) { return unsignedValue(doc, filesetSubTypeKey); }
bool FilesetPropertyTools::isCritical(const PListDocument& doc) { return truthValue(doc, isCriticalKey); }

bool FilesetPropertyTools::getIsHXClientUpgradeKey(const PListDocument& doc)
{
    return truthValue(doc, isHXClientUpgradeKey);
}

void FilesetPropertyTools::setIsHXClientUpgradeKey(PListDocument& doc, bool flag)
{
    doc.insert(isHXClientUpgradeKey, flag);
}

// Restart.

bool FilesetPropertyTools::requiresReboot(const PListDocument& doc) { return truthValue(doc, rebootKey); }

RebootOption FilesetPropertyTools::rebootOption(const PListDocument& doc)
{
    bool ok = false;
    const qint64 value = integerValue(doc, rebootOptionKey, &ok);
    // A value that does not fit the byte is no option: truncating 256 would make it 0 anyway,
    // so say so plainly.
    if (!ok || value < std::numeric_limits<qint8>::min() || value > std::numeric_limits<qint8>::max())
        return kSoftReboot;
    return static_cast<RebootOption>(static_cast<qint8>(value));
}

// Configuration profiles.

hx_rest_server::ProfileAttributes FilesetPropertyTools::getProfileSettings(const PListDocument& doc)
{
    hx_rest_server::ProfileAttributes attributes;
    messageValue(doc, mobileconfigKey, attributes);
    return attributes;
}

void FilesetPropertyTools::setProfileSettings(const hx_rest_server::ProfileAttributes& attributes, PListDocument& doc)
{
    setMessageValue(doc, mobileconfigKey, attributes);
}

// Store apps.

quint32 FilesetPropertyTools::getIOSAppLinkId(const PListDocument& doc) { return unsignedValue(doc, iosApplicationId); }
int FilesetPropertyTools::getIOSAppLinkType(const PListDocument& doc) { return int(integerValue(doc, iosApplicationType)); }

quint64 FilesetPropertyTools::getIOSAppLinkITunesId(const PListDocument& doc)
{
    return unsigned64Value(doc, iosApplicationITunesID);
}

bool FilesetPropertyTools::getIOSAppLinkInstallOnAppleSilicon(const PListDocument& doc)
{
    return truthValue(doc, installOnAppleSiliconKey);
}

QString FilesetPropertyTools::getIOSAppLinkAutomaticAppUpdates(const PListDocument& doc)
{
    return stringValue(doc, automaticAppUpdatesKey, automaticAppUpdatesStoreSettings);
}

QString FilesetPropertyTools::getIOSAppLinkAllowDownloadsOverCellular(const PListDocument& doc)
{
    return stringValue(doc, allowDownloadsOverCellularKey, allowDownloadsOverCellularStoreSettings);
}

quint64 FilesetPropertyTools::getIOSAppLinkEVID(const PListDocument& doc) { return unsigned64Value(doc, EVIDKey); }

void FilesetPropertyTools::setIOSAppLinkInfo(PListDocument& doc, const hx_rest_server::IOSAppLink& link)
{
    doc.insert(iosApplicationId, quint32(link.pk()));
    doc.insert(iosApplicationType, int(link.type()));
    doc.insert(iosApplicationITunesID, quint64(link.itunes_id()));
}

// Installer filesets and Windows options.

QString FilesetPropertyTools::getPatchInstallerName(const PListDocument& doc)
{
    return stringValue(doc, patchInstallerName);
}

void FilesetPropertyTools::setPatchInstallerName(PListDocument& doc, const QString& name)
{
    doc.insert(patchInstallerName, name);
}

bool FilesetPropertyTools::isWin64BitReady(const PListDocument& doc) { return truthValue(doc, isWin64BitReadyKey); }
void FilesetPropertyTools::setIsWin64BitReady(PListDocument& doc, bool flag) { doc.insert(isWin64BitReadyKey, flag); }

bool FilesetPropertyTools::isWinRedirectionDisabled(const PListDocument& doc)
{
    return truthValue(doc, disableWinRedirection);
}

void FilesetPropertyTools::setDisableWinRedirection(PListDocument& doc, bool flag)
{
    doc.insert(disableWinRedirection, flag);
}

quint8 FilesetPropertyTools::installerPackageType(const PListDocument& doc)
{
    if (!truthValue(doc, isPatchInstaller))
        return 0;
    if (!stringValue(doc, softwareUpdateID).isEmpty())
        return 0;
    const QString createdFrom = stringValue(doc, createdFromKey);
    if (createdFrom == QLatin1String("installer_msi"))
        return 1;
    if (createdFrom == QLatin1String("installer_deb"))
        return 2;
    if (createdFrom == QLatin1String("installer_pkg") || createdFrom == QLatin1String("installer_folder_pkg")
        || createdFrom == QLatin1String("installer_folder_mpkg"))
        return 3;
    const QVariantList requirements = listValue(doc, requirementsKey);
    if (holdsWord(requirements, osxKey) && !holdsWord(requirements, windowsKey) && !holdsWord(requirements, linuxKey))
        return 3;
    return 1;
}

// Software updates.

#define HX_STRING_PROPERTY(getter, setter, key)                                                                     \
    QString FilesetPropertyTools::getter(const PListDocument& doc) { return stringValue(doc, key); }                 \
    void FilesetPropertyTools::setter(PListDocument& doc, const QString& value) { doc.insert(key, value); }
#define HX_STRING_READER(getter, key)                                                                               \
    QString FilesetPropertyTools::getter(const PListDocument& doc) { return stringValue(doc, key); }
#define HX_TRUTH_PROPERTY(getter, setter, key)                                                                      \
    bool FilesetPropertyTools::getter(const PListDocument& doc) { return truthValue(doc, key); }                     \
    void FilesetPropertyTools::setter(PListDocument& doc, bool flag) { doc.insert(key, flag); }

HX_STRING_PROPERTY(getSoftwareUpdateID, setSoftwareUpdateID, softwareUpdateID)
HX_STRING_PROPERTY(getSoftwareUpdateVersion, setSoftwareUpdateVersion, softwareUpdateVersion)
HX_STRING_PROPERTY(getSoftwareUpdateDescription, setSoftwareUpdateDescription, softwareUpdateDescription)
HX_STRING_PROPERTY(getSoftwareUpdateCategory, setSoftwareUpdateCategory, softwareUpdateCategory)
HX_STRING_PROPERTY(getSoftwareUpdateKB, setSoftwareUpdateKB, softwareUpdateKB)
HX_STRING_PROPERTY(getSoftwareUpdateSupportURL, setSoftwareUpdateSupportURL, softwareUpdateSupportURL)

quint64 FilesetPropertyTools::getSoftwareUpdateSize(const PListDocument& doc)
{
    return unsigned64Value(doc, softwareUpdateSize);
}

void FilesetPropertyTools::setSoftwareUpdateSize(PListDocument& doc, quint64 value)
{
    doc.insert(softwareUpdateSize, value);
}

// Package managers.

HX_STRING_PROPERTY(getWingetPackageName, setWingetPackageName, wingetPackageName)
HX_STRING_PROPERTY(getWingetPackageIdentifier, setWingetPackageIdentifier, wingetPackageIdentifier)
HX_STRING_PROPERTY(getWingetPublisher, setWingetPublisher, wingetPublisher)
HX_STRING_PROPERTY(getWingetPackageUrl, setWingetPackageUrl, wingetPackageUrl)
HX_STRING_PROPERTY(getWingetDescription, setWingetDescription, wingetDescription)
HX_TRUTH_PROPERTY(isWingetUpgradeAutomatically, setWingetUpgradeAutomatically, wingetUpgradeAutomatically)
HX_TRUTH_PROPERTY(isWingetUninstallWhenPassive, setWingetUninstallWhenPassive, wingetUninstallWhenPassive)
HX_STRING_PROPERTY(getAutopkgPackageName, setAutopkgPackageName, autopkgPackageName)
HX_STRING_PROPERTY(getAutopkgPackageVersion, setAutopkgPackageVersion, autopkgPackageVersion)
HX_STRING_PROPERTY(getAutopkgPackageIdentifier, setAutopkgPackageIdentifier, autopkgPackageIdentifier)
HX_STRING_PROPERTY(getAutopkgPublisher, setAutopkgPublisher, autopkgPublisher)
HX_STRING_PROPERTY(getAutopkgPackageUrl, setAutopkgPackageUrl, autopkgPackageUrl)
HX_STRING_PROPERTY(getAutopkgDescription, setAutopkgDescription, autopkgDescription)
HX_TRUTH_PROPERTY(isAutopkgUninstallWhenPassive, setAutopkgUninstallWhenPassive, autopkgUninstallWhenPassive)
HX_STRING_READER(getLinuxPackageCatalogId, linuxPackageCatalogId)
HX_STRING_READER(getLinuxPackageManager, linuxPackageManager)
HX_STRING_READER(getLinuxPackageName, linuxPackageName)
HX_STRING_READER(getLinuxPackageDisplayName, linuxPackageDisplayName)
HX_STRING_READER(getLinuxPackageDescription, linuxPackageDescription)
HX_STRING_READER(getLinuxPackagePublisher, linuxPackagePublisher)
HX_STRING_READER(getLinuxPackageUrl, linuxPackageUrl)
HX_TRUTH_PROPERTY(isLinuxPackageAutoUpgrade, setLinuxPackageAutoUpgrade, linuxPackageAutoUpgrade)
HX_TRUTH_PROPERTY(isLinuxPackageUninstallWhenPassive, setLinuxPackageUninstallWhenPassive,
                  linuxPackageUninstallWhenPassive)
HX_STRING_READER(getLinuxAptSource, linuxAptSource)
HX_STRING_READER(getLinuxAptRepoUri, linuxAptRepoUri)
HX_STRING_READER(getLinuxAptSuite, linuxAptSuite)
HX_STRING_READER(getLinuxAptKeyUrl, linuxAptKeyUrl)
HX_STRING_READER(getLinuxAptKeyFingerprint, linuxAptKeyFingerprint)

#undef HX_STRING_PROPERTY
#undef HX_STRING_READER
#undef HX_TRUTH_PROPERTY

QStringList FilesetPropertyTools::getLinuxAptComponents(const PListDocument& doc)
{
    const QVariant value = doc.value(linuxAptComponents);
    if (value.typeId() == QMetaType::QString)
        return {value.toString()};
    QStringList components;
    for (const QVariant& entry : listValue(doc, linuxAptComponents))
        components.append(entry.toString());
    return components;
}

// Kinds.

namespace {
quint32 subType(const PListDocument& doc) { return FilesetPropertyTools::filesetSubType(doc); }
} // namespace

bool FilesetPropertyTools::filesetIsProfile(const PListDocument& doc) { return subType(doc) == PROFILE_FILESET; }

bool FilesetPropertyTools::filesetIsWindowsProfile(const PListDocument& doc)
{
    return subType(doc) == WINDOWS_PROFILE_FILESET;
}

bool FilesetPropertyTools::isImagingFileset(const PListDocument& doc)
{
    const quint32 type = subType(doc);
    return type == WIN_IMAGE_FILESET || type == WIN_DRIVER_FILESET || type == WINDOWS_CLOUD_IMAGE_FILESET;
}

bool FilesetPropertyTools::isWindowsImageFileset(const PListDocument& doc)
{
    const quint32 type = subType(doc);
    return type == WIN_IMAGE_FILESET || type == WINDOWS_CLOUD_IMAGE_FILESET;
}

bool FilesetPropertyTools::isWindowsDriverFileset(const PListDocument& doc)
{
    return subType(doc) == WIN_DRIVER_FILESET;
}

bool FilesetPropertyTools::isHalvexPolicy(const PListDocument& doc) { return subType(doc) == HALVEX_POLICY_FILESET; }

bool FilesetPropertyTools::isGooglePolicyFragment(const PListDocument& doc)
{
    const quint32 type = subType(doc);
    return type == EMM_POLICY_FRAGMENT_FILESET || type == PLAY_STORE_FILESET;
}

bool FilesetPropertyTools::isDDMConfiguration(const PListDocument& doc) { return subType(doc) == DDM_CONFIG_FILESET; }
bool FilesetPropertyTools::isDDMAsset(const PListDocument& doc) { return subType(doc) == DDM_ASSET_FILESET; }

bool FilesetPropertyTools::isWindowsSoftwareUpdateFileset(const PListDocument& doc)
{
    return subType(doc) == WIN_UPDATE_FILESET;
}

bool FilesetPropertyTools::isLinuxSoftwareUpdateFileset(const PListDocument& doc)
{
    return subType(doc) == LINUX_UPDATE_FILESET;
}

bool FilesetPropertyTools::isWingetFileset(const PListDocument& doc) { return subType(doc) == WINGET_FILESET; }
bool FilesetPropertyTools::isAutopkgFileset(const PListDocument& doc) { return subType(doc) == AUTOPKG_FILESET; }
bool FilesetPropertyTools::isLinuxAptFileset(const PListDocument& doc) { return subType(doc) == LINUX_APT_FILESET; }

bool FilesetPropertyTools::isLegacySoftwareUpdate(const PListDocument& doc)
{
    const quint32 type = subType(doc);
    return !getSoftwareUpdateID(doc).isEmpty() && type != WIN_UPDATE_FILESET && type != LINUX_UPDATE_FILESET;
}

bool FilesetPropertyTools::filesetTypeIsiOS(std::uint32_t type)
{
    switch (type) {
    case PROFILE_FILESET:
    case iTUNES_FILESET:
    case iOS_ENTERPRISE_FILESET:
    case iOS_HOSTED_MEDIA_FILESET:
    case iOS_UPDATE_FILESET:
    case HALVEX_POLICY_FILESET:
    case DDM_CONFIG_FILESET:
        return true;
    default:
        return false;
    }
}

bool FilesetPropertyTools::filesetTypeIsEMM(std::uint32_t type, bool excludePolicyFileset)
{
    return type == EMM_POLICY_FRAGMENT_FILESET || type == PLAY_STORE_FILESET
        || (type == HALVEX_POLICY_FILESET && !excludePolicyFileset);
}

bool FilesetPropertyTools::filesetTypeIsWindowsMDM(std::uint32_t type) { return type == WINDOWS_PROFILE_FILESET; }

// Requirements.

std::optional<QString> FilesetPropertyTools::determineScriptPlatform(const PListDocument& properties)
{
    const QVariantList requirements = listValue(properties, requirementsKey);
    if (!holdsWord(requirements, platformKey))
        return std::nullopt;
    const bool mac = holdsWord(requirements, osxKey);
    const bool forLinux = holdsWord(requirements, linuxKey);
    if (holdsWord(requirements, windowsKey)) {
        if (mac || forLinux)
            return std::nullopt;
        return windowsKey;
    }
    if (mac)
        return osxKey;
    if (forLinux)
        return linuxKey;
    return std::nullopt;
}

QVariantList FilesetPropertyTools::requirementForCurrentPlatform() { return {platformKey, osxKey}; }

// Portal presentation.

gpb_kiosk::KioskInfo FilesetPropertyTools::getKioskSettings(const PListDocument& doc)
{
    gpb_kiosk::KioskInfo info;
    if (doc.contains(kioskInfoKey)) {
        // The newer key alone answers, also when it does not decode.
        messageValue(doc, kioskInfoKey, info);
        return info;
    }
    info.set_title(stringValue(doc, kioskNameKey).toStdString());
    if (doc.contains(kioskCategoryIDKey))
        info.set_category_id(unsignedValue(doc, kioskCategoryIDKey));
    if (truthValue(doc, kioskRecommendedKey))
        info.set_rating(5.0);
    return info;
}

void FilesetPropertyTools::setKioskSettings(PListDocument& doc, const gpb_kiosk::KioskInfo& info)
{
    if (info.has_category_id()) {
        doc.insert(kioskCategoryIDKey, quint32(info.category_id()));
        doc.remove(kioskCategoryNameKey);
    } else {
        doc.remove(kioskCategoryIDKey);
    }
    const QString title = QString::fromStdString(info.title());
    doc.insert(kioskNameKey, title);
    doc.insert(kioskOverrideNameKey, !title.isEmpty());
    doc.insert(kioskRecommendedKey, info.has_rating());
    setMessageValue(doc, kioskInfoKey, info);
}

void FilesetPropertyTools::setKioskSettings(PListDocument& doc, const QString& title, const QString& description)
{
    gpb_kiosk::KioskInfo info;
    info.set_title(title.toStdString());
    info.set_description(description.toStdString());
    setKioskSettings(doc, info);
}

void FilesetPropertyTools::setKioskCategoryName(PListDocument& doc, const QString& name)
{
    doc.insert(kioskCategoryNameKey, name);
}

quint32 FilesetPropertyTools::getKioskCategory(const PListDocument& doc,
                                               const gpb_kiosk::KioskCategoryResponse& categories)
{
    const quint32 id = getKioskSettings(doc).category_id();
    if (id != 0)
        return id;
    return KioskTools::findFirstCategoryWithName(stringValue(doc, kioskCategoryNameKey), categories);
}
