#pragma once
// One folder of a fileset revision as its container file describes it, with its target path
// once the revision's folders are known. Folder 99, the revision's root, has no record: the
// revision makes one when it is looked up. Owned by the revision through shared pointers; never
// refers back to it. Main thread.

#include "QtClient/fileset/FileSystemObject.h"

#include "core/foundation/records/AccessRecord.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace HX {

class FilesetContainer;

class Folder : public FileSystemObject {
public:
    // Replaces the first "/" of the name with ":"; the IDs are stored as given.
    Folder(quint32 folderID, quint32 parentFolderID, const QString& name, std::int64_t creationDate,
           std::int64_t modificationDate, quint32 osFlags, const accessRecord& access, quint32 flags,
           const QByteArray& securityDescriptor, bool placeholder);

    static constexpr quint32 kRootFolderID = 99;
    static constexpr quint32 kFirstDeletableID = 200;

    // Creates the folder at its target path, with its missing parents from the revision first,
    // and gives new folders their access; an existing folder gets it again unless
    // skipAccessUpdate or the revision's "ignoreFolderPermissions" says not to. 0 success, -1
    // failure, -2 a parent folder the revision does not know. Sets created on success.
    int createFolder(FilesetContainer& revision, bool skipAccessUpdate);
    // Flags, then owner and mode; logs failures and never fails outward.
    void setFolderAccess();
    // A directory, not a link to one, is at the target path.
    bool existsOnDisk() const;
    bool isDeletable() const;
    // The target path ends in five NUL characters.
    bool isBadFolder() const;
    // Holds nothing but ".DS_Store" files, links to folders and folders empty by this rule.
    bool isEmptyAtPath(const QString& path) const;

    // Path operations that act only when a directory is at the path.
    static bool folderExists(const QString& path);
    // True when they failed; false without action when no folder is there.
    static bool setOwnership(const QString& path, quint32 uid, quint32 gid);
    static bool setMode(const QString& path, quint32 mode);
    // Permission bits; 0 when no folder is there.
    static quint32 getMode(const QString& path);

    quint32 folderID; // below 200 never deleted
    quint32 parentFolderID;
    std::int64_t creationDate;     // from the container; not applied on disk
    std::int64_t modificationDate; // from the container; not applied on disk
    accessRecord access;
    quint32 osFlags;
    QString name;
    QByteArray securityDescriptor; // empty for none
    // Holds a placeholder marker file that is not self-healing; such a folder is never deleted.
    bool placeholder;
    // Already created in the current activation or verification pass.
    bool created = false;
    QString targetPath; // filled in when the revision builds its paths
};

} // namespace HX
