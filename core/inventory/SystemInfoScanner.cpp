/*
 * Fills one client record with the computer's hardware, security and operating-system facts.
 * runScanner drives the scan: the macOS overload of gatherSystemInfo runs the platform-neutral one
 * on the same record and adds to it, then the operating system and the time zone are set. The
 * gather functions are static and keep no state of their own, so they can also be called without a
 * scanner. Where an answer is missing, several fields are left unset rather than given a value
 * that would read as a fact.
 */
#include "core/inventory/SystemInfoScanner.h"

#include "core/foundation/FileSystem.h"
#include "core/foundation/MachineIdentity.h"
#include "core/foundation/PListDocument.h"
#include "core/foundation/PlatformTools.h"
#include "core/foundation/SystemRoot.h"
#include "core/foundation/ProcessLauncher.h"
#include "core/inventory/ContentCachingManagerUtility.h"
#include "core/inventory/HardwareInfo.h"
#include "core/inventory/LoggedOnUsers.h"
#include "core/platform/IORegistry.h"
#include "core/platform/OSVersion.h"
#include "core/services/FileVault.h"

#include "core/platform/SystemTools.h"
#include "model/HXIIOSSecurity.h"

#include <QFileInfo>
#include <QTimeZone>

namespace {

// False also covers a status run that did not end, so it does not prove that the protection is
// off.
bool systemIntegrityProtectionEnabled()
{
    const HX::ProcessResult result = HX::systemTools().run(
        HX::SystemTool::IntegrityProtection, HX::ProcessRequest::command(QString(), {QStringLiteral("status")}, 10000));
    if (!result.ended())
        return false;
    // The word must directly follow the colon: "status: disabled" gives false, while "status:
    // enabled (Custom Configuration)" still counts as enabled.
    return result.standardOutput.contains("System Integrity Protection status: enabled");
}

QString edition()
{
    if (QFileInfo::exists(HX::systemPath(QStringLiteral("/System/Library/CoreServices/ServerVersion.plist"))))
        return QStringLiteral("Server");
    const PListDocument info = PListDocument::fromPath(
        HX::systemPath(QStringLiteral("/Applications/Server.app/Contents/Info.plist")), false);
    // A prefix match, so a longer identifier that begins with this text counts too.
    if (info.value(QStringLiteral("CFBundleIdentifier")).toString().startsWith(QLatin1String("com.apple.Server")))
        return QStringLiteral("Server");
    return QStringLiteral("Desktop");
}

} // namespace

SystemInfoScanner::SystemInfoScanner(QObject* parent)
    : InventoryScanner(parent)
{
}

SystemInfoScanner::~SystemInfoScanner()
{
    // Must happen here, not in the base destructor: by then the object has lost its runScanner
    // override, which a scan under way still needs.
    waitForScan();
}

HXIMacOSClient SystemInfoScanner::runScanner()
{
    HXIMacOSClient client;
    gatherSystemInfo(client);
    client.setOperating_system(gatherOperatingSystem());
    client.setTime_zone(QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    return client;
}

void SystemInfoScanner::gatherSystemInfo(HXIClient& client)
{
    const auto [total, free] = HX::FileSystem::getDiskTotalAndFreeSize();
    client.setFree_disk_space(qint64(free));
    client.setTotal_disk_space(qint64(total));
    client.setSerial_number(machineSerialNumber());
    client.setRam_size(qint64(getMemSize()));
    client.setCpu_count(getNCpu());
    // A speed of 0 leaves the field unset.
    if (const quint64 speed = getCpuFrequency(); speed != 0)
        client.setCpu_speed(qint64(speed));
    client.setIs_content_caching_enabled(HX::ContentCachingHelpers::isContentCachingActivated());
    client.setCpu_type(HX::macCpuName());
    client.setDevice_name(HX::FileSystem::getThisComputerName());
    client.setIs_system_integrity_protection_enabled(false);
    client.setIs_system_integrity_protection_enabled(systemIntegrityProtectionEnabled());

    // The security block is attached only when both answers are known. If either is unknown the
    // record has none, so a missing block does not mean that FileVault is off.
    bool enabledKnown = false;
    const bool fdeEnabled = HX::fdeIsEnabled(&enabledKnown);
    if (enabledKnown) {
        bool restartKnown = false;
        const bool authRestart = HX::fdeSupportAuthRestart(&restartKnown);
        if (restartKnown) {
            HXIIOSSecurity security;
            security.setFde_enabled(fdeEnabled);
            security.setFde_auth_restart_supported(authRestart);
            client.setSecurity(security);
        }
    }

    client.setDevice_product_name(HX::IOPlatformProperty(QStringLiteral("model")));
    const QString ldapUser = HX::LoggedOnUsers::activeLDAPUser();
    if (!ldapUser.isEmpty())
        client.setLast_ldap_username(ldapUser);
}

void SystemInfoScanner::gatherSystemInfo(HXIMacOSClient& client)
{
    // The cast selects the HXIClient overload. Without it the call would resolve to this very
    // function and recurse without end.
    gatherSystemInfo(static_cast<HXIClient&>(client));
    client.setDevice_manufacturer(HX::IOPlatformProperty(QStringLiteral("manufacturer")));
    client.setRom_bios_version(HX::IORegistryEntryProperty(QStringLiteral("IODeviceTree:/rom@0"), QStringLiteral("version")));
}

HXIOperatingSystem SystemInfoScanner::gatherOperatingSystem()
{
    const OSVersion version = OSVersion::systemVersion();
    HXIOperatingSystem os;
    os.setVersion(version.toString(false));
    os.setBuild(version.build);
    os.setType(HXIOperatingSystem::EType::MacOS);
    // Only major and minor choose the name; the build is reported separately.
    os.setName(PlatformTools::platformDescription(
        PlatformTools::macPlatformConstantForVersion(version.major, version.minor), QString()));
    os.setEdition(edition());
    return os;
}
