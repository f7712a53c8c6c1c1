/*
 * Holds the part of a fileset revision that answers questions about it: its status and active
 * state, its sizes and path sets, its kind and its name in log lines. The state sits in members of
 * the revision, which processFilesetContainer() fills from the container file; containerProcessed
 * tells whether that has happened. Methods that need the contents check that flag and start the
 * read themselves, while the kind tests look only at the list already in memory. Status changes go
 * through setStatus(), which stores the new value and signals it to whoever is connected.
 */
#include "QtClient/fileset/FilesetContainer.h"

#include "QtClient/fileset/RevisionOwner.h"
#include "QtClient/fileset/StatusMeaning.h"
#include "QtClient/settings/PathTool.h"

#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/FilesetPropertyValues.h"
#include "core/foundation/FilesetStatusTexts.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"

#include "halvex/hx_gpb/HXClientMessages.pb.h"

#include <QCoreApplication>

#include <stdexcept>

namespace HX {

QString FilesetContainer::_qaRootPath;

FilesetContainer::FilesetContainer(RevisionOwner* catalog_, uint revisionId_, uint version_, uint filesetId_, QString name_,
                                   QString revisionName_, FilesetStatusValue status_, long statusTime_)
    : catalog(catalog_)
    , revisionId(revisionId_)
    , version(version_)
    , name(std::move(name_))
    , revisionName(std::move(revisionName_))
    , status(status_)
    , statusTime(statusTime_)
    , filesetId(filesetId_)
{
    // Comes after the initialiser list because the catalog is handed this object: by now its
    // identity and status are set and can be read.
    if (catalog)
        catalog->connectRevision(this);
}

PListDocument& FilesetContainer::properties()
{
    // The result code is dropped. After a failed read the flag stays false, so the next call tries
    // the file again, and a caller that must tell failure from an absent key has to look at
    // containerProcessed.
    if (!containerProcessed)
        processFilesetContainer();
    // The member itself is handed out, not a copy: a change made through the reference is seen by
    // the kind tests too, as they read the same list.
    return filesetProperties;
}

bool FilesetContainer::isCritical() { return properties().value(QStringLiteral("isCritical")).toBool(); }

// filesActive keeps the revision active while its status moves through values that do not count as
// active by themselves.
bool FilesetContainer::isActive() const { return statusMeaning(status).countsAsActive || filesActive; }

bool FilesetContainer::isActiveOrSkipped() const { return status == kFSSkipped || isActive(); }

bool FilesetContainer::isVppError(FilesetStatusValue value) { return statusMeaning(value).licenceError; }

bool FilesetContainer::isStatusVPPError() const { return isVppError(status); }

void FilesetContainer::setStatus(FilesetStatusValue newStatus, float progress)
{
    // A repeated status passes when it carries progress: the same status with 0.25 and then 0.5 is
    // signalled twice and renews statusTime each time, while with 0 it ends here and the time of
    // the last change is kept.
    if (progress == 0 && newStatus == status)
        return;
    LOG_DEBUG("%1 changing status to %2", getLogDescription(name, filesetId, revisionName, revisionId, true),
              static_cast<int>(newStatus));
    // Both fields are stored before the signal, since a directly connected slot runs inside the
    // emit and may read them from the revision.
    status = newStatus;
    statusTime = unitTestCurrentTime();
    Q_EMIT statusUpdated(revisionId, status, static_cast<uint>(statusTime), progress);
}

QString FilesetContainer::statusString(uint installType) const
{
    return convertStatusToString(status, installType, true);
}

std::int64_t FilesetContainer::totalSizeBytes()
{
    if (!containerProcessed)
        processFilesetContainer();
    std::int64_t total = 0;
    // The sizes come from the file records, not from the disk. Entries are used without a null
    // test, so the map must never hold an empty pointer.
    for (const auto& [id, file] : files)
        total += file->dataForkSize + file->resourceForkSize;
    return total;
}

void FilesetContainer::getActiveFilePathSet(std::unordered_set<QString>& set)
{
    if (!containerProcessed)
        processFilesetContainer();
    // The set is added to, never cleared, so one set can collect the paths of several revisions.
    // Whether this revision is active is not tested here; the caller chooses which ones to ask.
    for (const QString& path : std::as_const(filePaths))
        set.insert(path);
    // The count logged is that of this revision's paths, not the growth of the set: 3 paths added
    // to a set of 10 that already holds one of them log 3 added and a size of 12.
    LOG_DEBUG("FilesetContainer::getActiveFilePathSet for Fileset %1 added %2 files, pathSet.size() now: %3", name,
              filePaths.size(), qsizetype(set.size()));
}

void FilesetContainer::getActiveFolderPathSet(std::unordered_set<QString>& set)
{
    if (!containerProcessed)
        processFilesetContainer();
    // Accumulates in the caller's set in the same way as the file paths do.
    for (const QString& path : std::as_const(folderPaths))
        set.insert(path);
    LOG_DEBUG("FilesetContainer::getActiveFolderPathSet for Fileset %1 added %2 folders, pathSet.size() now: %3", name,
              folderPaths.size(), qsizetype(set.size()));
}

uint FilesetContainer::findWinMDMFile() const
{
    // Zero doubles as "none found", so a file with ID 0 can never be the answer. With 4 "a.xml", 7
    // "b.xml" and 9 "c.XML" the result is 7. Nothing is parsed here: before the container is read
    // the map is empty and the result is 0.
    uint highest = 0;
    for (const auto& [id, file] : files) {
        if (file->name.endsWith(QLatin1String(".xml")) && id > highest)
            highest = id;
    }
    return highest;
}

QString FilesetContainer::containerPath() const { return PathTool::getFilesetContainerPathFor(revisionId, version); }

// Kinds.

namespace {
// An exact comparison with one subtype, for kinds that have no reader of their own in
// FilesetPropertyTools.
bool ofSubType(const PListDocument& properties, HXObjectType type)
{
    return FilesetPropertyTools::filesetSubType(properties) == type;
}
} // namespace

// The instance form passes the member instead of calling properties(), which keeps it const and
// free of file access.
bool FilesetContainer::isProfileFileset() const { return isProfileFileset(filesetProperties); }
bool FilesetContainer::isProfileFileset(const PListDocument& properties)
{
    return FilesetPropertyTools::filesetIsProfile(properties);
}
bool FilesetContainer::isWinProfileFileset() const { return FilesetPropertyTools::filesetIsWindowsProfile(filesetProperties); }
bool FilesetContainer::isImagingFileset() const { return FilesetPropertyTools::isImagingFileset(filesetProperties); }
bool FilesetContainer::isWindowsImageFileset() const
{
    return FilesetPropertyTools::isWindowsImageFileset(filesetProperties);
}
bool FilesetContainer::isWindowsDriverFileset() const
{
    return FilesetPropertyTools::isWindowsDriverFileset(filesetProperties);
}
bool FilesetContainer::isWindowsSoftwareUpdateFileset() const { return isWindowsSoftwareUpdateFileset(filesetProperties); }
bool FilesetContainer::isWindowsSoftwareUpdateFileset(const PListDocument& properties)
{
    return FilesetPropertyTools::isWindowsSoftwareUpdateFileset(properties);
}
bool FilesetContainer::isLinuxSoftwareUpdateFileset(const PListDocument& properties)
{
    return FilesetPropertyTools::isLinuxSoftwareUpdateFileset(properties);
}
bool FilesetContainer::isLinuxAptFileset() const { return isLinuxAptFileset(filesetProperties); }
bool FilesetContainer::isLinuxAptFileset(const PListDocument& properties)
{
    return FilesetPropertyTools::isLinuxAptFileset(properties);
}
bool FilesetContainer::isWingetFileset() const { return isWingetFileset(filesetProperties); }
bool FilesetContainer::isWingetFileset(const PListDocument& properties)
{
    return FilesetPropertyTools::isWingetFileset(properties);
}
bool FilesetContainer::isAutoPkgFileset() const { return isAutoPkgFileset(filesetProperties); }
bool FilesetContainer::isAutoPkgFileset(const PListDocument& properties)
{
    return FilesetPropertyTools::isAutopkgFileset(properties);
}
bool FilesetContainer::isHalvexPolicy() const { return FilesetPropertyTools::isHalvexPolicy(filesetProperties); }
bool FilesetContainer::isDDMConfiguration() const { return FilesetPropertyTools::isDDMConfiguration(filesetProperties); }
bool FilesetContainer::isDDMAsset() const { return FilesetPropertyTools::isDDMAsset(filesetProperties); }
bool FilesetContainer::isMacMDMOSUpdate() const { return ofSubType(filesetProperties, MAC_OS_MDM_UPDATE_FILESET); }

bool FilesetContainer::isMacITunesAppFileset() const
{
    // The subtype is settled first, so a fileset of another kind answers false whatever app link
    // type its list holds.
    if (!ofSubType(filesetProperties, iTUNES_FILESET))
        return false;
    const int type = FilesetPropertyTools::getIOSAppLinkType(filesetProperties);
    return type == hx_rest_server::IOSAppLink::OSX_APP || type == hx_rest_server::IOSAppLink::UNIVERSAL_APP;
}

bool FilesetContainer::getIsLegacySoftwareUpdateFileset() const
{
    return FilesetPropertyTools::isLegacySoftwareUpdate(filesetProperties);
}

bool FilesetContainer::isWin64BitReady() const { return isWin64BitReady(filesetProperties); }
bool FilesetContainer::isWin64BitReady(const PListDocument& properties)
{
    return FilesetPropertyTools::isWin64BitReady(properties);
}

bool FilesetContainer::uninstallWhenMadePassiveAutopkg()
{
    if (!isAutoPkgFileset())
        return true;
    return FilesetPropertyTools::isAutopkgUninstallWhenPassive(properties());
}

// Descriptions.

QString FilesetContainer::getNameOrIdOrBoth(bool both) const
{
    return getLogDescription(name, filesetId, revisionName, revisionId, both);
}

QString FilesetContainer::getLogDescription(const QString& name, uint filesetId, const QString& revisionName,
                                            uint revisionId, bool both)
{
    // An empty name is replaced by the ID even when both is false, so the text always identifies
    // the fileset: no name, ID 12, revision "2.0" with ID 345 gives "Fileset ID 12, revision 2.0",
    // and with both ", ID 345" follows. The ID is never written twice for one part.
    QString text = QCoreApplication::translate("HX::FilesetContainer", "Fileset ") + name;
    if (name.isEmpty())
        text += QStringLiteral("ID ") + QString::number(filesetId);
    else if (both)
        text += QStringLiteral(", ID ") + QString::number(filesetId);
    text += QStringLiteral(", ") + QCoreApplication::translate("HX::FilesetContainer", "revision ") + revisionName;
    // The revision part follows the same rule independently, so a named fileset can stand beside a
    // revision known only by its ID.
    if (revisionName.isEmpty())
        text += QStringLiteral("ID ") + QString::number(revisionId);
    else if (both)
        text += QStringLiteral(", ID ") + QString::number(revisionId);
    return text;
}

QString FilesetContainer::getLogDescription(const gpb_client::UserManifestFileset& entry, bool both)
{
    // Needs no FilesetContainer, only the manifest entry. A name the entry does not carry reads as
    // an empty string, which leads to the ID form.
    return getLogDescription(QString::fromStdString(entry.fileset_name()), entry.id(),
                             QString::fromStdString(entry.fileset_revision_name()), entry.revision_id(), both);
}

} // namespace HX
