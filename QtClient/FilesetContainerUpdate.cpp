// Updating a revision from its older version without installing it again.
#include "QtClient/FilesetContainer.h"

namespace HX {

int FilesetContainer::updateFromOldFileset(FilesetContainer&) { return -1; }
int FilesetContainer::updatePassiveFileset(FilesetContainer&) { return -1; }
void FilesetContainer::moveOneFile(const QSharedPointer<File>&, const QSharedPointer<Folder>&,
                                   const QSharedPointer<Folder>&)
{
}
void FilesetContainer::renameOneFile(const QSharedPointer<File>&, const QSharedPointer<File>&,
                                     const QSharedPointer<Folder>&)
{
}
bool FilesetContainer::moveFolder(const QSharedPointer<Folder>&, const QSharedPointer<Folder>&, FilesetContainer&)
{
    return false;
}

} // namespace HX
