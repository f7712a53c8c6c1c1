// What a revision asks of the computer before it is activated: the requirement list, the macOS
// versions it names, reboots, patch installers, and the store-app licence and app checks.
#include "QtClient/fileset/FilesetContainer.h"

#include "QtClient/fileset/RevisionOwner.h"
#include "QtClient/server/ClientFingerprint.h"
#include "QtClient/settings/PathTool.h"

#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/FilesetStatusTexts.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/InstallPaths.h"
#include "core/foundation/Logger.h"
#include "core/foundation/SharedTexts.h"
#include "core/http/VPPRestClient.h"
#include "core/installers/InstallerInfo.h"
#include "core/inventory/HardwareInfo.h"
#include "core/platform/KernelQueries.h"
#include "core/platform/OSVersion.h"
#include "core/services/ProfileHelper.h"

#include <QDir>
#include <QTimer>

#include <optional>

namespace HX {

namespace {

constexpr int kNoLicenseStatus = 2147483647;

bool holds(const QList<QVariant>& list, const QString& key)
{
    for (const QVariant& entry : list)
        if (entry.typeId() == QMetaType::QString && entry.toString() == key)
            return true;
    return false;
}

// True on an Intel machine, false on another family, none when the kernel cannot say.
std::optional<bool> machineIsIntel()
{
    const std::optional<QByteArray> arch = kernelQueries().machineArchitecture();
    if (!arch || arch->isEmpty())
        return std::nullopt;
    return *arch == "x86_64" || *arch == "i386" || *arch == "i686";
}

// A coarse one-shot timer owned by the revision, so it ends with it.
template <typename Function>
void startOwnedTimer(QObject* owner, int ms, Function function)
{
    auto* timer = new QTimer(owner);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::CoarseTimer);
    QObject::connect(timer, &QTimer::timeout, owner, [timer, function] {
        timer->deleteLater();
        function();
    });
    timer->start(ms);
}

} // namespace

int FilesetContainer::checkRequirements()
{
    return checkRequirements(revisionId, properties());
}

int FilesetContainer::checkRequirements(uint revisionId, const PListDocument& properties)
{
    // Store apps need a platform that takes app licences; macOS always does.
    const quint64 memory = getMemoryInMegabytes();
    const QList<QVariant> list = properties.value(requirementsKey).toList();

    if (holds(list, platformKey) && !holds(list, osxKey)) {
        LOG_DEBUG("macOS incompatible with the fileset");
        return kFSRequirementsNotMetSystemVersion;
    }
    if (holds(list, archKey) && !holds(list, intelKey)) {
        // The list names no key for Apple silicon, so a fileset that leaves Intel out is meant
        // for the other family: refuse it only where the machine is (or may be) Intel.
        if (machineIsIntel().value_or(true)) {
            LOG_DEBUG("Intel architecture incompatible with the fileset");
            return kFSRequirementsNotMetArchitecture;
        }
    }
    if (holds(list, archKey) && holds(list, thirty2BitKey) && !holds(list, sixty4BitKey))
        return kFSRequirementsNotMetArchitecture;
    if (holds(list, systemKey) && !checkOSRequirements(list))
        return kFSRequirementsNotMetSystemVersion;
    if (memory != 0 && holds(list, memoryKey)) {
        for (const QVariant& entry : list) {
            bool ok = false;
            const qint64 megabytes = entry.typeId() == QMetaType::QString ? 0 : entry.toLongLong(&ok);
            if (ok && megabytes > 0 && quint64(megabytes) > memory)
                return kFSRequirementsNotMetMemory;
        }
    }
    if (FilesetPropertyTools::filesetSubType(properties) == WINGET_FILESET)
        return kFSRequirementsNotMetWinget;

    const int scripts = executeEmbeddedScripts(revisionId, properties, kActivationStateRequirements);
    // A script stopped by the shutdown is no unmet requirement: the check runs again.
    if (scripts == kFSSuccess || scripts == kFSSkipped || scripts == kFSRequirementsNotMetWillNotRetry
        || scripts == kFSClientAboutToClose)
        return scripts;
    return kFSRequirementsNotMetScript;
}

bool FilesetContainer::checkOSRequirements(const QList<QVariant>& requirements)
{
    const unsigned major = OSVersion::systemVersion().major;
    const bool future = holds(requirements, futureCompatibilityKey);
    if (future) {
        for (const QString& key : {pantherKey, tigerKey, leopardKey, snowLeopardKey, lionKey, mountainLionKey,
                                   mavericksKey, yosemiteKey, elCapitanKey, sierraKey, highSierraKey, mojaveKey,
                                   catalinaKey, bigSurKey, montereyKey})
            if (holds(requirements, key))
                return true;
    }
    const std::pair<const QString*, unsigned> named[] = {
        {&venturaKey, 13}, {&sonomaKey, 14}, {&sequoiaKey, 15}, {&tahoeKey, 26}, {&goldenGateKey, 27}};
    for (const auto& [key, version] : named) {
        if (holds(requirements, *key) && (major == version || (future && major >= version)))
            return true;
    }
    LOG_DEBUG("OS version is not supported");
    return false;
}

RebootOption FilesetContainer::rebootOption()
{
    const QVariant value = properties().value(rebootOptionKey);
    if (!value.isValid())
        return kSoftReboot;
    if (value.metaType() == QMetaType::fromType<RebootOption>())
        return value.value<RebootOption>();
    QVariant converted = value;
    if (converted.convert(QMetaType::fromType<RebootOption>()))
        return converted.value<RebootOption>();
    return FilesetPropertyTools::rebootOption(filesetProperties);
}

bool FilesetContainer::needsReboot()
{
    if (properties().value(rebootKey).toBool())
        return true;
    for (const auto& [id, file] : files)
        if (file->targetPath == QLatin1String("/usr/local/etc/halvexReboot.txt"))
            return true;
    return false;
}

bool FilesetContainer::needsAuthRestart() { return properties().value(authenticatedRestartKey).toBool(); }

void FilesetContainer::setGuiText()
{
    if (!properties().value(rebootKey).toBool())
        return;
    QString message = filesetProperties.value(guiMessageKey).toString();
    if (message.isEmpty())
        message = kDefaultStatusMessage();
    Q_EMIT rebootMessageChanged(message, kDefaultStatusMessageDetail());
}

bool FilesetContainer::isPatchInstall()
{
    properties();
    if (patchInstaller)
        return true;
    const QString installers = InstallersFolderName();
    for (const auto& [id, folder] : folders) {
        const QString& path = folder->targetPath;
        if (path.contains(installers)
            && (path.endsWith(QLatin1String("pkg")) || path.endsWith(QLatin1String("mpkg"))
                || path.endsWith(QLatin1String("msi")))) {
            patchInstaller = true;
            return true;
        }
    }
    return false;
}

void FilesetContainer::getPatchInstallerNameAndPath(QString& name, QString& path)
{
    if (!isPatchInstall())
        return;
    const QString stored = FilesetPropertyTools::getPatchInstallerName(filesetProperties);
    if (!stored.isEmpty())
        name = stored;

    const QString installers = QDir::toNativeSeparators(PathTool::getInstallersFolder());
    const QString oldWindows = QDir::toNativeSeparators(PathTool::oldWindowsInstallersFolder());
    const QString old412 = QDir::toNativeSeparators(PathTool::old412WindowsInstallersFolder());
    enum class Kind { Pkg, Deb, Msi };
    const Folder* found = nullptr;
    Kind kind = Kind::Pkg;
    for (const auto& [id, folder] : folders) {
        const QString target = QDir::toNativeSeparators(folder->targetPath);
        if ((target.endsWith(QLatin1String("pkg")) || target.endsWith(QLatin1String("mpkg")))
            && target.startsWith(installers)) {
            kind = Kind::Pkg;
        } else if (target.endsWith(QLatin1String(".deb")) && target.startsWith(installers)) {
            kind = Kind::Deb;
        } else if (target.endsWith(QLatin1String("msi"))
                   && (target.startsWith(installers) || target.startsWith(oldWindows) || target.startsWith(old412))) {
            kind = Kind::Msi;
        } else {
            continue;
        }
        found = folder.get();
        break;
    }
    if (!found)
        return;
    const bool flat = found->name.startsWith(QLatin1String("FlatPackage-"));
    if (name.isEmpty()) {
        name = found->name;
        if (kind == Kind::Pkg && flat)
            name.remove(QStringLiteral("FlatPackage-"));
    }
    path = found->targetPath;
    if (kind != Kind::Pkg || flat)
        path += QLatin1Char('/') + name;
}

QString FilesetContainer::getSoftwareUpdateID()
{
    return FilesetPropertyTools::getSoftwareUpdateID(properties());
}

QVariant FilesetContainer::activateVPPFileset(int appLinkType)
{
    static const char* const operation = "activateVPPFileset";
    if (appLinkType != 2 && appLinkType != 3 && appLinkType != 4)
        return {};
    FilesetStatusValue license = catalog ? catalog->getLicenseStatus(revisionId)
                                         : static_cast<FilesetStatusValue>(kNoLicenseStatus);
    if (license == kNoLicenseStatus)
        license = kFSVppFatalError;
    if (!isVppError(license)) {
        LOG_INFO("[%1] Verify the license status", operation);
        QTimer::singleShot(0, this, &FilesetContainer::slotVerifyVPPLicense);
        return {};
    }
    filesActive = false;
    LOG_FATAL("[%1] Fileset %2 status set to %3", operation, getNameOrIdOrBoth(true),
              convertStatusToString(license, 0, true));
    return QVariant::fromValue(license);
}

void FilesetContainer::slotVerifyVPPLicense()
{
    // One verification loop per revision: activations and licence reports ask for one while
    // the last question is still out or its next check is already due.
    if (_licenseRequestPending || _licenseCheckPending) {
        LOG_TRACE("[%1] The license of %2 is already being verified", "slotVerifyVPPLicense", getNameOrIdOrBoth(true));
        return;
    }
    _licenseRequestPending = true;
    const QString device = HXSingleton<ClientFingerprint>::instance()->getMachineFingerprint();
    const quint32 linkId = FilesetPropertyTools::getIOSAppLinkId(properties());
    HXSingleton<VPPRestClient>::instance()->licenseStatusEx(device, linkId, this,
                                                           &FilesetContainer::slotVPPLicenseVerified);
}

void FilesetContainer::slotVPPLicenseVerified(const NetworkReply& reply)
{
    _licenseRequestPending = false;
    if (!reply.errorString.isEmpty()) {
        filesActive = false;
        LOG_FATAL("%1 returned error %2 on url %3.",
                  "void HX::FilesetContainer::slotVPPLicenseVerified(const NetworkReply &)", reply.errorMessage(),
                  reply.request.url().toString());
        LOG_INFO("Fileset %1 status set to %2", getNameOrIdOrBoth(true),
                 convertStatusToString(kFSVppFatalError, 0, true));
        setStatus(kFSVppFatalError, 0);
        if (catalog)
            catalog->sendFilesetStatus(kFSVppFatalError, revisionId, version, 0, associationId);
        return;
    }
    const QVariantMap body = reply.json.toMap();
    auto received = static_cast<FilesetStatusValue>(body.value(QStringLiteral("status")).toInt());
    if (received == kFSVppLicenseAssociated && ProfileHelper::isMDMEnrolled()) {
        appBundleIdentifier = body.value(QStringLiteral("bundle_identifier")).toString();
        received = slotVerifyAppBundleInstalled(false);
    }
    LOG_DEBUG("[%1] Received new license status for %2: %3", "slotVPPLicenseVerified", getNameOrIdOrBoth(true),
              int(received));
    filesActive = true;
    if (received == kFSActivating) {
        // One licence check pending at a time, however many answers arrive meanwhile.
        if (!_licenseCheckPending) {
            _licenseCheckPending = true;
            startOwnedTimer(this, 30000, [this] {
                _licenseCheckPending = false;
                slotVerifyVPPLicense();
            });
        }
        return;
    }
    LOG_INFO("Fileset %1 status set to %2", getNameOrIdOrBoth(true), convertStatusToString(received, 0, true));
    setStatus(received, 0);
    if (catalog)
        catalog->setFilesetRevisionStatus(revisionId, version, received, true, associationId);
}

FilesetStatusValue FilesetContainer::slotVerifyAppBundleInstalled(bool report)
{
    const int linkType = FilesetPropertyTools::getIOSAppLinkType(properties());
    if (linkType == 1 || linkType == 3 || linkType == 4) {
        if (!InstallerInfo::isAppInstalled(appBundleIdentifier)) {
            // One poll pending at a time: every licence answer that finds the app missing
            // would otherwise start another.
            if (!_appBundlePollPending) {
                _appBundlePollPending = true;
                startOwnedTimer(this, 3000, [this] {
                    _appBundlePollPending = false;
                    slotVerifyAppBundleInstalled(true);
                });
            }
            return kFSActivating;
        }
        LOG_INFO("VPP Application for Fileset %1 status was installed", getNameOrIdOrBoth(true));
    } else if (linkType == 2) {
        LOG_INFO("VPP Book for Fileset %1 status was installed", getNameOrIdOrBoth(true));
    } else {
        return kFSActivating;
    }
    if (report) {
        setStatus(kFSInstalledViaAppStore, 0);
        if (catalog)
            catalog->setFilesetRevisionStatus(revisionId, version, kFSInstalledViaAppStore, true, associationId);
    }
    return kFSInstalledViaAppStore;
}

} // namespace HX
