#include "QtClient/FilesetContainer.h"

#include "QtClient/ThirdPartyPackageManager.h"

namespace HX {

bool FilesetContainer::isSystemProfileFileset() const { return false; }
bool FilesetContainer::isUsersProfileFileset() const { return false; }
bool FilesetContainer::isMDMProfileFileset(int) const { return false; }
QString FilesetContainer::getProfileID() { return {}; }
gpb_kiosk::ModelProfile FilesetContainer::getModelProfile() { return {}; }
uint FilesetContainer::findSpecialFile(const QString&) const { return 0; }
uint FilesetContainer::findMobileprofileFile() const { return 0; }
int FilesetContainer::downloadEveryFile() { return 0; }
int FilesetContainer::downloadPassiveProfileIfMissing(const QString&) { return 0; }
int FilesetContainer::installProfile() { return 0; }
int FilesetContainer::removeProfile(bool) { return 0; }
int FilesetContainer::updateProfile() { return 0; }
void FilesetContainer::verifyProfile() {}
bool FilesetContainer::isProfileScopeChanged() { return false; }
std::unique_ptr<ThirdPartyPackageManager> FilesetContainer::thirdPartyPackageManager() { return nullptr; }

} // namespace HX
