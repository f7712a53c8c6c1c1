#include "QtClient/Folder.h"

namespace HX {

Folder::Folder(quint32 folderID_, quint32 parentFolderID_, const QString& name_, std::int64_t creationDate_,
               std::int64_t modificationDate_, quint32 osFlags_, const accessRecord& access_, quint32 flags_,
               const QByteArray& securityDescriptor_, bool placeholder_)
    : FileSystemObject(flags_)
    , folderID(folderID_)
    , parentFolderID(parentFolderID_)
    , creationDate(creationDate_)
    , modificationDate(modificationDate_)
    , access(access_)
    , osFlags(osFlags_)
    , name(itemName(name_))
    , securityDescriptor(securityDescriptor_)
    , placeholder(placeholder_)
{
}

} // namespace HX
