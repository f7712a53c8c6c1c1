#include "QtClient/FilesetContainer.h"

namespace HX {

int FilesetContainer::checkRequirements() { return 0; }
int FilesetContainer::checkRequirements(uint, const PListDocument&) { return 0; }
bool FilesetContainer::checkOSRequirements(const QList<QVariant>&) { return false; }
RebootOption FilesetContainer::rebootOption() { return kSoftReboot; }
bool FilesetContainer::needsReboot() { return false; }
bool FilesetContainer::needsAuthRestart() { return false; }
void FilesetContainer::setGuiText() {}
bool FilesetContainer::isPatchInstall() { return false; }
void FilesetContainer::getPatchInstallerNameAndPath(QString&, QString&) {}
QString FilesetContainer::getSoftwareUpdateID() { return {}; }
QVariant FilesetContainer::activateVPPFileset(int) { return {}; }
void FilesetContainer::slotVerifyVPPLicense() {}
void FilesetContainer::slotVPPLicenseVerified(const NetworkReply&) {}
FilesetStatusValue FilesetContainer::slotVerifyAppBundleInstalled(bool) { return kFSActivating; }

} // namespace HX
