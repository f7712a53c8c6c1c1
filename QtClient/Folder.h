#pragma once
// One folder of a fileset revision as its container file describes it, with its target path
// once the revision's folders are known. Folder 99, the revision's root, has no record: the
// revision makes one when it is looked up. Owned by the revision through shared pointers; never
// refers back to it. Main thread.

#include "QtClient/FileSystemObject.h"

#include "core/foundation/records/AccessRecord.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace HX {

class Folder : public FileSystemObject {
public:
    // Replaces the first "/" of the name with ":"; the IDs are stored as given.
    Folder(quint32 folderID, quint32 parentFolderID, const QString& name, std::int64_t creationDate,
           std::int64_t modificationDate, quint32 osFlags, const accessRecord& access, quint32 flags,
           const QByteArray& securityDescriptor, bool placeholder);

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
