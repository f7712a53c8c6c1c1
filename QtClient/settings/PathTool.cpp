#include "QtClient/settings/PathTool.h"

#include "QtClient/settings/PrefManager.h"

#include "core/fileset/HXFileMetadata.h"
#include "core/foundation/FileSystem.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/InstallPaths.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessLauncher.h"
#include "core/foundation/SystemRoot.h"

#include <QFileInfo>
#include <QMutexLocker>

#include <set>

namespace HX {

const QString PathTool::existingNewManifestFilePrefix = QStringLiteral("HXEUM");
const QString PathTool::existingSmartFilterNewManifestFilePrefix = QStringLiteral("ESF");

namespace {
QString dataRoot()
{
    PrefManager* prefs = HXSingleton<PrefManager>::instance();
    QMutexLocker lock(&PrefManager::configLock());
    return prefs->dataRootPath;
}
} // namespace

QDir PathTool::getBasePath()
{
    QDir dir(dataRoot());
    if (!dir.exists())
        FileSystem::makeFolderPath(dir.absolutePath(), 0755);
    return dir;
}

QString PathTool::inDataRoot(const QString& name)
{
    return QDir::toNativeSeparators(getBasePath().absoluteFilePath(name));
}

QString PathTool::catalogFilePath() { return inDataRoot(QStringLiteral("theCatalog")); }
QString PathTool::storedNotificationsFilePath() { return inDataRoot(QStringLiteral("user_notifications.json")); }
QString PathTool::getAppUsageDbFilePath() { return inDataRoot(QStringLiteral("appusage/appusage.db")); }
QString PathTool::getCustomDataFilePath() { return inDataRoot(QStringLiteral("custom.ini")); }
QString PathTool::getCustomFieldDefinitionFilePath() { return inDataRoot(QStringLiteral("customfields.ini")); }
QString PathTool::getCustomFieldValueCacheFilePath() { return inDataRoot(QStringLiteral("customfieldsvalues.ini")); }
QString PathTool::getPersonalRecoveryKeyPath() { return inDataRoot(QStringLiteral("prk.ini")); }
QString PathTool::newUserManifestPath() { return inDataRoot(QStringLiteral("newUserManifest")); }
QString PathTool::imagingManifestPath() { return inDataRoot(QStringLiteral("imagingManifest")); }

QString PathTool::existingManifestPathForModelNumber(quint32 modelNumber)
{
    return inDataRoot(existingNewManifestFilePrefix + QString::number(modelNumber));
}

QString PathTool::existingImagingManifestPathForModelNumber(quint32 modelNumber)
{
    return inDataRoot(QStringLiteral("HXIM") + QString::number(modelNumber));
}

QDir PathTool::getSmartFilterExistingManifestFolder() { return getBasePath(); }

QString PathTool::getSmartFilterManifestPathFor(ucgid_t objectId)
{
    return inDataRoot(existingSmartFilterNewManifestFilePrefix + QString::number(static_cast<quint64>(objectId)) + QLatin1Char('M'));
}

QString PathTool::getFilesetContainerPathFor(quint32 filesetId, quint32 revision)
{
    return inDataRoot(QStringLiteral("Fileset") + QString::number(filesetId) + QLatin1Char('v') + QString::number(revision));
}

QString PathTool::getFilesetIndexPathFor(quint32 filesetId, quint32 revision)
{
    return inDataRoot(QStringLiteral("HX") + QString::number(filesetId) + QLatin1Char('-') + QString::number(revision)
                      + QStringLiteral(".index"));
}

QString PathTool::getPassivePathForFile(quint32 fileId)
{
    return inDataRoot(QStringLiteral("HX") + QString::number(fileId));
}

std::unique_ptr<QDirIterator> PathTool::getFilesetContainerPerRevisionIter(quint32 filesetId)
{
    const QString filter = QStringLiteral("Fileset") + QString::number(filesetId) + QStringLiteral("v*");
    return std::make_unique<QDirIterator>(getBasePath().absolutePath(), QStringList{filter}, QDir::Files);
}

QString PathTool::trustStoreLocation()
{
    return dataRoot() + QStringLiteral("/trust_store");
}

QString PathTool::usersRootPath()
{
    return systemPath(QStringLiteral("/") + FileSystem::usersRootPathName());
}

QString PathTool::getInstallersFolder() { return UnixClientInstallersPath(); }
QString PathTool::old412WindowsInstallersFolder() { return getInstallersFolder(); }
QString PathTool::oldWindowsInstallersFolder() { return QString(); }

QString PathTool::getUnixLogfilePathForFileset(quint32 filesetId)
{
    return systemPath(QStringLiteral("/usr/local/etc/HalvexInstallerLogfiles/")) + QString::number(filesetId)
        + QStringLiteral(".log");
}

QString PathTool::getLogfilePathForFileset(quint32 filesetId)
{
    if (filesetId != 0)
        return getUnixLogfilePathForFileset(filesetId);
    PrefManager* prefs = HXSingleton<PrefManager>::instance();
    QMutexLocker lock(&PrefManager::configLock());
    return prefs->logFilePath;
}

QString PathTool::scriptLogFilePath(quint32 filesetId, const QString& scriptName)
{
    // The name as given: its readers (status server, device messages) refuse names that leave
    // the log folders, each with its own answer.
    return logRootPath().absolutePath() + QStringLiteral("/hxcld/") + QString::number(filesetId) + QLatin1Char('/')
        + scriptName + QStringLiteral(".log");
}

QString PathTool::imagingActivationPath()
{
    return QDir::toNativeSeparators(systemPath(QStringLiteral("/imaging/")));
}

const QSet<QString>& PathTool::getNonDeletablePathList()
{
    static const QSet<QString> paths = {
        QStringLiteral("/Applications"), QStringLiteral("/Library"), QStringLiteral("/System"),
        QStringLiteral("/System/Library"), QStringLiteral("/System/Library/LaunchDaemons"),
        QStringLiteral("/System/Library/LaunchAgents"), QStringLiteral("/System/Library/Frameworks"),
        QStringLiteral("/Library/LaunchDaemons"), QStringLiteral("/Library/LaunchAgents"),
        QStringLiteral("/Library/Frameworks"), QStringLiteral("/Users"), QStringLiteral("/bin"),
        QStringLiteral("/home"), QStringLiteral("/cores"), QStringLiteral("/dev"), QStringLiteral("/etc"),
        QStringLiteral("/usr"), QStringLiteral("/sbin"), QStringLiteral("/var"), QStringLiteral("/var/empty"),
        QStringLiteral("/private"), QStringLiteral("/private/etc"), QStringLiteral("/private/var"),
        QStringLiteral("/private/var/empty"), QStringLiteral("/private/var/agentx"),
        QStringLiteral("/private/var/backups"), QStringLiteral("/private/var/mail"),
        QStringLiteral("/private/var/netboot"), QStringLiteral("/private/var/rwho"),
        QStringLiteral("/private/var/spool"), QStringLiteral("/private/var/spool/cups"),
        QStringLiteral("/private/var/spool/cups/tmp"), QStringLiteral("/private/var/spool/fax"),
        QStringLiteral("/private/var/spool/mqueue"), QStringLiteral("/private/var/spool/postfix"),
        QStringLiteral("/private/var/spool/postfix/active"), QStringLiteral("/private/var/spool/postfix/bounce"),
        QStringLiteral("/private/var/spool/postfix/corrupt"), QStringLiteral("/private/var/spool/postfix/defer"),
        QStringLiteral("/private/var/spool/postfix/deferred"), QStringLiteral("/private/var/spool/postfix/flush"),
        QStringLiteral("/private/var/spool/postfix/hold"), QStringLiteral("/private/var/spool/postfix/incoming"),
        QStringLiteral("/private/var/spool/postfix/maildrop"), QStringLiteral("/private/var/spool/postfix/saved"),
        QStringLiteral("/private/var/spool/postfix/trace"), QStringLiteral("/private/var/spool/uucp"),
        QStringLiteral("/private/var/virusmails"), QStringLiteral("/private/var/xgrid"),
    };
    return paths;
}

bool PathTool::isPathSpecialSystemPath(const QString& path)
{
    return getNonDeletablePathList().contains(path);
}

QStringList PathTool::getProtectedPaths()
{
    return {QStringLiteral("/System"), QStringLiteral("/bin"), QStringLiteral("/usr"), QStringLiteral("/sbin"),
            QStringLiteral("/private/var/db/dyld")};
}

QStringList PathTool::getProtectedPathsExceptions()
{
    return {QStringLiteral("/usr/local"), QStringLiteral("/System/Library/Caches"),
            QStringLiteral("/System/Library/Extensions/"), QStringLiteral("/System/Library/Speech"),
            QStringLiteral("/System/Library/User Template"), QStringLiteral("/usr/libexec/cups"),
            QStringLiteral("/usr/share/man")};
}

bool PathTool::pathCanBeIgnoredForVerification(const QString& path)
{
    return path.startsWith(systemPath(QStringLiteral("/usr/local/etc"))) || path.startsWith(getBasePath().absolutePath())
        || path.endsWith(QLatin1String("hxcld.newprefs.plist"));
}

bool PathTool::getUserIDFromPath(const QString& path, unsigned& userId, unsigned& groupId)
{
    userId = 0;
    groupId = 0;
    const QString root = usersRootPath();
    const QString shared = root + QStringLiteral("/Shared");
    if (!path.startsWith(root + QLatin1Char('/')) || path == shared || path.startsWith(shared + QLatin1Char('/')))
        return false;
    const QStringList parts = path.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return false;
    HXFileMetadata library(root + QLatin1Char('/') + parts.first() + QStringLiteral("/Library"));
    library.readBasicData();
    if (!library.exists || library.ownerUid == 0 || library.ownerGid == 0)
        return false;
    userId = library.ownerUid;
    groupId = library.ownerGid;
    return true;
}

bool PathTool::moveToTargetPath(const QString& source, const QString& target)
{
    const bool moved = FileSystem::moveFileAndOverwrite(source, target);
    if (!moved)
        LOG_FATAL("moveToTargetPath() renaming '%1' to '%2', failed", source, target);
    return moved;
}

bool PathTool::unlockSourcePathThenMoveToTargetPath(const QString& source, const QString& target)
{
    // Only a lock on the item or on the folder it leaves can refuse the move. Without one, the
    // folders above stay as they are, which is where unlocking and locking them again would
    // leave them, and the walk up (several calls per folder, for every file) is saved.
    const QString absolute = QFileInfo(source).absoluteFilePath();
    if (!FileSystem::isFilePathOnDiskLocked(absolute)
        && !FileSystem::isFilePathOnDiskLocked(QFileInfo(absolute).absolutePath()))
        return moveToTargetPath(source, target);
    QStringList unlocked;
    if (!FileSystem::unlockPathRecursively(source, unlocked)) {
        for (const QString& path : unlocked)
            FileSystem::lockFileAtPath(path);
        return false;
    }
    const bool moved = moveToTargetPath(source, target);
    if (unlocked.removeAll(source) > 0)
        FileSystem::lockFileAtPath(moved ? target : source);
    for (const QString& path : unlocked)
        FileSystem::lockFileAtPath(path);
    return moved;
}

void PathTool::removeEmptyFoldersAtPathInSet(const QString& path, const QSet<QString>& folders)
{
    const QFileInfo info(path);
    if (!info.isDir() || info.isSymLink() || !folders.contains(path))
        return;
    QDir dir(path);
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& file : files) {
        if (file.fileName() == QLatin1String(".DS_Store") && !file.isDir())
            FileSystem::deleteFileAtPath(file.absoluteFilePath());
        else
            return;
    }
    const bool wasLocked = FileSystem::isFilePathOnDiskLocked(path);
    if (wasLocked)
        FileSystem::unlockFileAtPath(path);
    const QFileInfoList subfolders = dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& sub : subfolders) {
        if (!sub.isSymLink())
            removeEmptyFoldersAtPathInSet(sub.absoluteFilePath(), folders);
    }
    if (QFileInfo::exists(path) && !QDir().rmdir(path)) {
        if (wasLocked)
            FileSystem::lockFileAtPath(path);
        if (subfolders.isEmpty())
            LOG_INFO("Failed to delete empty directory %1, perhaps it is in use.", path);
    }
}

QString PathTool::makeFullPath(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

void PathTool::extractArchiveInPlace(const QString& path)
{
    const QFileInfo archive(path);
    ProcessRequest request;
    request.program = QStringLiteral("/usr/bin/tar");
    request.arguments = {QStringLiteral("xf"), archive.fileName()};
    request.workingDirectory = archive.absolutePath();
    request.timeoutMs = 30000;
    runProcess(request); // the outcome is seen in what the folder holds
}

QStringList PathTool::extractArchiveInPlaceRecursive(const QString& path)
{
    const QFileInfo first(path);
    const QDir folder = first.absoluteDir();
    std::set<QString> done;
    QString current = first.absoluteFilePath();
    while (!current.isEmpty()) {
        extractArchiveInPlace(current);
        done.insert(current);
        current.clear();
        for (const QFileInfo& candidate : folder.entryInfoList({QStringLiteral("*.tar")}, QDir::Files, QDir::Unsorted)) {
            if (!done.count(candidate.absoluteFilePath())) {
                current = candidate.absoluteFilePath();
                break;
            }
        }
    }
    QStringList entries;
    for (const QFileInfo& entry : folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        if (entry.absoluteFilePath() != first.absoluteFilePath())
            entries << entry.absoluteFilePath();
    }
    return entries;
}

} // namespace HX
