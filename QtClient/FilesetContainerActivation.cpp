// Activating a revision: its folders, its files moved from their passive copies into place,
// missing ones fetched again, the activation scripts, the delete list and the final status.
#include "QtClient/FilesetContainer.h"

namespace HX {

int FilesetContainer::activateAllFiles() { return -1; }
int FilesetContainer::createAllFolders() { return -1; }
void FilesetContainer::activationComplete() {}
QSharedPointer<File> FilesetContainer::findFileByName(const QString&) const { return {}; }
QSharedPointer<File> FilesetContainer::findFileByID(uint) const { return {}; }
void FilesetContainer::activateRegistry(const QSharedPointer<File>&) {}
void FilesetContainer::setFilesFetcher(FilesFetcher) {}
int FilesetContainer::downloadFiles(const FileMap&) { return -1; }
void FilesetContainer::reportStatus(FilesetStatusValue) {}
int FilesetContainer::installProfileStandIn() { return -1; }
bool FilesetContainer::profileHandledByMdmStandIn() const { return false; }

} // namespace HX
