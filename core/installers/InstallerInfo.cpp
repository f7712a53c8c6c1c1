#include "core/installers/InstallerInfo.h"

#include "core/foundation/Logger.h"
#include "core/foundation/PListDocument.h"
#include "core/foundation/ProcessLauncher.h"
#include "core/installers/InstallerPackageReaders.h"
#include "core/platform/ApplicationBundleQuery.h"
#include "core/platform/PackageReceipts.h"
#include "core/platform/SystemTools.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcherBase>

namespace {

PListDocument infoPlistOf(const QString& path)
{
    return PListDocument::fromPath(path + QStringLiteral("/Contents/Info.plist"), false);
}

bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

HXIApplication::EBinary_kind binaryKindOf(const QString& path, const QVariant& architectures)
{
    const PListDocument info = infoPlistOf(path);
    if (info.value(QStringLiteral("LSRequiresIPhoneOS")).toBool()
        || info.value(QStringLiteral("DTPlatformName")).toString() == QLatin1String("iphoneos")
        || info.value(QStringLiteral("CFBundleSupportedPlatforms")).toStringList().contains(QLatin1String("iPhoneOS")))
        return HXIApplication::EBinary_kind::IOSIPadOS;
    if (architectures.typeId() != QMetaType::QStringList && architectures.typeId() != QMetaType::QVariantList)
        return HXIApplication::EBinary_kind::Unknown;
    const QStringList list = architectures.toStringList();
    const bool appleSilicon = list.contains(QLatin1String("arm64")) || list.contains(QLatin1String("arm64e"));
    const bool intel = list.contains(QLatin1String("x86_64"));
    if (appleSilicon && intel)
        return HXIApplication::EBinary_kind::MacOSUniversal;
    if (appleSilicon)
        return HXIApplication::EBinary_kind::MacOSAppleSilicon;
    if (intel)
        return HXIApplication::EBinary_kind::MacOSIntel;
    return HXIApplication::EBinary_kind::Unknown;
}

// A meta-package may name itself (or a parent) among its sub-packages: nesting is bounded.
constexpr int kMaxNesting = 16;
thread_local int t_nesting = 0;

struct NestingGuard {
    NestingGuard() { ++t_nesting; }
    ~NestingGuard() { --t_nesting; }
    bool tooDeep() const { return t_nesting > kMaxNesting; }
};

} // namespace

InstallerInfo::InstallerInfo(const QString& path_)
    : path(path_)
{
    isInstallerPackage = _isInstallerPackage();
}

bool InstallerInfo::_isInstallerPackage()
{
    const QFileInfo info(path);
    name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot < 0 ? QString() : name.mid(dot + 1);
    const bool directory = info.isDir();
    if (suffix == QLatin1String("pkg") || suffix == QLatin1String("mpkg")) {
        if (directory)
            type = suffix == QLatin1String("mpkg") ? FolderMpkg : FolderPkg;
        else if (suffix == QLatin1String("pkg"))
            type = Pkg;
        return true;
    }
    if (suffix == QLatin1String("msi")) {
        type = Msi;
        return true;
    }
    if (suffix == QLatin1String("deb")) {
        type = Deb;
        return true;
    }
    type = Unknown;
    return false;
}

QString InstallerInfo::installerTypeStr(InstallerType type)
{
    switch (type) {
    case FolderPkg: return QStringLiteral("folder_pkg");
    case Pkg: return QStringLiteral("pkg");
    case FolderMpkg: return QStringLiteral("folder_mpkg");
    case Msi: return QStringLiteral("msi");
    case Folder: return QStringLiteral("folder");
    case Deb: return QStringLiteral("deb");
    default: return QStringLiteral("unknown");
    }
}

bool InstallerInfo::isInstallerIDInstalled(const gpb_installer::InstallerInfo& info, bool checkVersion)
{
    const QString identifier = QString::fromStdString(info.unique_identifier());
    if (identifier.isEmpty()) {
        LOG_DEBUG("Could not check installer because it has no unique identifier");
        return false;
    }
    const QString version = QString::fromStdString(info.version());
    LOG_TRACE(QStringLiteral("Checking installer%1. uid %2%3")
                  .arg(checkVersion ? QStringLiteral(" (and version)") : QString(), identifier,
                       checkVersion ? QStringLiteral(", and version ") + version : QString()));
    HX::PackageReceipts& receipts = HX::packageReceipts();
    const std::optional<QString> installed = receipts.installedVersion(identifier);
    LOG_TRACE(QStringLiteral("receipt of %1: %2").arg(identifier, installed ? *installed : QStringLiteral("none")));
    if (!checkVersion || !installed)
        return installed.has_value();
    if (receipts.versionOrder() == HX::PackageReceipts::VersionOrder::Debian)
        return compareDebianVersions(*installed, version) >= 0;
    return _isInstalledNewerOrEqualVersion(*installed, version);
}

bool InstallerInfo::_isInstalledNewerOrEqualVersion(const QString& installed, const QString& required)
{
    const QStringList have = installed.split(QLatin1Char('.'));
    const QStringList want = required.split(QLatin1Char('.'));
    const qsizetype count = std::max(have.size(), want.size());
    for (qsizetype i = 0; i < count; ++i) {
        const quint64 a = i < have.size() ? have.at(i).toULongLong() : 0;
        const quint64 b = i < want.size() ? want.at(i).toULongLong() : 0;
        if (a < b)
            return false;
        if (a > b)
            return true;
    }
    return true;
}

JsonObjectList<HXIApplication> InstallerInfo::enumerateInstalledProducts(QFutureWatcherBase* watcher)
{
    JsonObjectList<HXIApplication> applications;
    QList<QVariantMap> results;
    switch (HX::applicationBundleQuery().run(&results)) {
    case HX::ApplicationBundleQuery::Outcome::Ran:
        break;
    case HX::ApplicationBundleQuery::Outcome::NotCreated:
        LOG_FATAL("Could not create query for searching application bundles");
        return applications;
    case HX::ApplicationBundleQuery::Outcome::ScopeNotCreated:
        LOG_FATAL("Error creating the search query scope");
        return applications;
    case HX::ApplicationBundleQuery::Outcome::NotExecuted:
        LOG_FATAL("Could not execute query for searching application bundles");
        return applications;
    }
    for (const QVariantMap& item : results) {
        if (watcher && watcher->isCanceled())
            break;
        HXIApplication application;
        application.setName(item.value(QStringLiteral("kMDItemFSName")).toString());
        application.setVersion(item.value(QStringLiteral("kMDItemVersion")).toString());
        const QString appPath = item.value(QStringLiteral("kMDItemPath")).toString();
        application.setPath(appPath);
        application.setVendor(item.value(QStringLiteral("kMDItemCopyright")).toString());
        application.setProduct_id(item.value(QStringLiteral("kMDItemCFBundleIdentifier")).toString());
        application.setBinary_kind(binaryKindOf(appPath, item.value(QStringLiteral("kMDItemExecutableArchitectures"))));
        const QVariant size = item.value(QStringLiteral("kMDItemFSSize"));
        if (isNumber(size))
            application.setInstall_size(size.toLongLong());
        else if (size.isValid())
            LOG_WARN(QStringLiteral("Total logical file size of applicaton \"%1\" is not of type CFNumber")
                         .arg(item.value(QStringLiteral("kMDItemFSName")).toString()));
        const QVariant created = item.value(QStringLiteral("kMDItemFSCreationDate"));
        if (created.typeId() == QMetaType::QDateTime && created.toDateTime().isValid())
            application.setInstall_date(QDateTime::fromSecsSinceEpoch(created.toDateTime().toSecsSinceEpoch()).date());
        applications.push_back(application);
    }
    return applications;
}

bool InstallerInfo::isAppInstalled(const QString& bundleIdentifier)
{
    for (const HXIApplication& application : enumerateInstalledProducts(nullptr)) {
        if (application.getProduct_id() == bundleIdentifier)
            return true;
    }
    return false;
}

bool InstallerInfo::requiresReboot() const
{
    if (!isInstallerPackage)
        return false;
    switch (type) {
    case FolderMpkg: {
        const NestingGuard nesting;
        if (nesting.tooDeep())
            return false;
        for (const QString& sub : subPKGPaths(path)) {
            if (InstallerInfo(sub).requiresReboot())
                return true;
        }
        return false;
    }
    case Pkg: {
        const HX::ProcessResult result = HX::systemTools().run(
            HX::SystemTool::InstallerPackageQuery,
            HX::ProcessRequest::command(QString(), {QStringLiteral("-pkg"), path, QStringLiteral("-query"), QStringLiteral("RestartAction")},
                                        20000));
        const QString output = QString::fromLocal8Bit(result.standardOutput);
        return !output.isEmpty() && !output.startsWith(QLatin1String("No"), Qt::CaseInsensitive);
    }
    case FolderPkg: {
        const QString action = infoPlistOf(path).value(QStringLiteral("IFPkgFlagRestartAction")).toString();
        return !action.isEmpty() && !action.startsWith(QLatin1String("No"));
    }
    default:
        return false;
    }
}

gpb_installer::InstallerInfoList InstallerInfo::getInstallerInfoList() const
{
    gpb_installer::InstallerInfoList list;
    switch (type) {
    case FolderPkg: {
        const PListDocument info = infoPlistOf(path);
        gpb_installer::InstallerInfo* entry = list.add_installer_info_list();
        entry->set_unique_identifier(info.value(QStringLiteral("CFBundleIdentifier")).toString().toStdString());
        entry->set_version(info.value(QStringLiteral("CFBundleShortVersionString")).toString().toStdString());
        break;
    }
    case Pkg:
        list = getInfoListFromPKG(path);
        break;
    case FolderMpkg: {
        const NestingGuard nesting;
        if (nesting.tooDeep())
            break;
        for (const QString& sub : subPKGPaths(path))
            list.MergeFrom(InstallerInfo(sub).getInstallerInfoList());
        break;
    }
    case Deb:
        list = getInfoListFromDEB(path);
        break;
    default:
        break;
    }
    return list;
}

QStringList subPKGPaths(const QString& path)
{
    const PListDocument info = infoPlistOf(path);
    const QString named = info.value(QStringLiteral("IFPkgFlagComponentDirectory")).toString();
    const QString component = !named.isEmpty() && QFileInfo::exists(path + QLatin1Char('/') + named)
                                  ? named
                                  : QStringLiteral("Contents/Packages");
    const QString base = path + QLatin1Char('/') + component;
    QStringList paths;
    const QVariant packageList = info.value(QStringLiteral("IFPkgFlagPackageList"));
    if (packageList.typeId() == QMetaType::QVariantList) {
        for (const QVariant& entry : packageList.toList()) {
            const QString location = entry.toMap().value(QStringLiteral("IFPkgFlagPackageLocation")).toString();
            if (!location.isEmpty())
                paths.append(base + QLatin1Char('/') + location);
        }
        return paths;
    }
    const QDir folder(base);
    for (const QString& entry : folder.entryList({QStringLiteral("*.pkg")}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                                 QDir::Name | QDir::IgnoreCase))
        paths.append(folder.filePath(entry));
    return paths;
}
