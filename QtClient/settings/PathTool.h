#pragma once
// Names every file and folder the client keeps: the data root and the files in it, and the few
// fixed places outside it; the system locations fileset storage must never delete or must
// treat as protected; and a few file operations fileset storage and the installers share.
// Static operations only, callable from any thread. The data root is the configuration's
// dataRootPath; fixed paths resolve below the system root.

#include "core/foundation/ucgid_t.h"

#include <QDir>
#include <QDirIterator>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace HX {

class File;

class PathTool {
public:
    static const QString existingNewManifestFilePrefix;           // "HXEUM"
    static const QString existingSmartFilterNewManifestFilePrefix; // "ESF"

    // The data root, created with its missing parents when it does not exist.
    static QDir getBasePath();
    static QString catalogFilePath();
    static QString storedNotificationsFilePath();
    static QString getAppUsageDbFilePath();
    static QString getCustomDataFilePath();
    static QString getCustomFieldDefinitionFilePath();
    static QString getCustomFieldValueCacheFilePath();
    static QString getPersonalRecoveryKeyPath();
    static QString newUserManifestPath();
    static QString imagingManifestPath();
    static QString existingManifestPathForModelNumber(quint32 modelNumber);
    static QString existingImagingManifestPathForModelNumber(quint32 modelNumber);
    static QDir getSmartFilterExistingManifestFolder();
    static QString getSmartFilterManifestPathFor(ucgid_t objectId);
    static QString getFilesetContainerPathFor(quint32 filesetId, quint32 revision);
    static QString getFilesetIndexPathFor(quint32 filesetId, quint32 revision);
    static QString getPassivePathForFile(quint32 fileId);
    // Every stored container of every revision of the fileset (files only).
    static std::unique_ptr<QDirIterator> getFilesetContainerPerRevisionIter(quint32 filesetId);
    // The data root joined with "trust_store" (the data root is not created).
    static QString trustStoreLocation();

    static QString usersRootPath();
    static QString getInstallersFolder();
    static QString old412WindowsInstallersFolder();
    static QString oldWindowsInstallersFolder();
    static QString getUnixLogfilePathForFileset(quint32 filesetId);
    static QString getLogfilePathForFileset(quint32 filesetId);
    // A script's log below the log root; the name is taken as given, its readers check it.
    static QString scriptLogFilePath(quint32 filesetId, const QString& scriptName);
    static QString imagingActivationPath();

    static const QSet<QString>& getNonDeletablePathList();
    static bool isPathSpecialSystemPath(const QString& path);
    static QStringList getProtectedPaths();
    static QStringList getProtectedPathsExceptions();
    static bool pathCanBeIgnoredForVerification(const QString& path);

    // Owner of the home folder's "Library" that holds path; both 0 unless true.
    static bool getUserIDFromPath(const QString& path, unsigned& userId, unsigned& groupId);
    static bool moveToTargetPath(const QString& source, const QString& target);
    static bool unlockSourcePathThenMoveToTargetPath(const QString& source, const QString& target);
    static void removeEmptyFoldersAtPathInSet(const QString& path, const QSet<QString>& folders);
    static QString makeFullPath(const QString& path);
    static QStringList extractArchiveInPlaceRecursive(const QString& path);
    static void extractArchiveInPlace(const QString& path);

private:
    static QString inDataRoot(const QString& name);
};

} // namespace HX
