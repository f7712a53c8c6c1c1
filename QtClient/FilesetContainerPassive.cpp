// Making a revision passive (its files back into passive copies, its empty folders removed, its
// package uninstalled), deleting it, and its delete list.
#include "QtClient/FilesetContainer.h"

namespace HX {

int FilesetContainer::makeAllFilesPassive(bool) { return -1; }
std::pair<int, std::set<uint>> FilesetContainer::makeFilesPassiveTopHalf() { return {-1, {}}; }
int FilesetContainer::makeFilesPassiveBottomHalf(const std::set<uint>&, bool) { return -1; }
int FilesetContainer::deleteAllFiles(bool) { return -1; }
void FilesetContainer::deleteAllTargetFolders() {}
void FilesetContainer::deleteEmptyFilesetFoldersInFolder(uint) {}
void FilesetContainer::executeDeleteList() {}
void FilesetContainer::deleteFilesetContainer() {}
void FilesetContainer::deleteAllFilesetContainers() {}
bool FilesetContainer::isActiveOrFailedScript() const { return false; }
bool FilesetContainer::shouldUninstallPackageForFile(bool, bool, const QSharedPointer<File>&) const { return false; }
QString FilesetContainer::deleteListTargetPath(const QString&) const { return {}; }
void FilesetContainer::makeRegistryPassive(const QSharedPointer<File>&) {}

} // namespace HX
