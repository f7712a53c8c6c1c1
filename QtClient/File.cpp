#include "QtClient/File.h"

#include "core/foundation/InstallPaths.h"

#include <QDir>

namespace HX {

File::File(quint32 revisionID_, quint32 fileID_, quint32 folderID_, const QString& name_, quint32 typeCode_,
           quint32 creatorCode_, std::int64_t creationDate_, std::int64_t modificationDate_,
           std::int64_t dataForkSize_, std::int64_t resourceForkSize_, quint32 dataForkCRC_,
           quint32 resourceForkCRC_, quint32 osFlags_, const accessRecord& access_, quint32 flags_,
           const QByteArray& securityDescriptor_)
    : FileSystemObject(flags_)
    , revisionID(revisionID_)
    , fileID(fileID_)
    , folderID(folderID_ < 100 ? kRootFolderID : folderID_)
    , creationDate(creationDate_)
    , modificationDate(modificationDate_)
    , typeCode(typeCode_)
    , creatorCode(creatorCode_)
    , dataForkSize(dataForkSize_)
    , resourceForkSize(resourceForkSize_)
    , dataForkCRC(dataForkCRC_)
    , resourceForkCRC(resourceForkCRC_)
    , access(access_)
    , osFlags(osFlags_)
    , name(itemName(name_))
    , securityDescriptor(securityDescriptor_)
{
}

} // namespace HX
