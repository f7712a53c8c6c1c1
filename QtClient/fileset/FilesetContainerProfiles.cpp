// Configuration-profile filesets: fetching the payload, installing or recording the profile
// per scope, removing, updating and verifying it; and the package manager a revision hands out.
#include "QtClient/fileset/FilesetContainer.h"

#include "QtClient/fileset/RevisionDownloadHandle.h"
#include "QtClient/fileset/RevisionOwner.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/server/DownloadStop.h"
#include "QtClient/server/ServerConnection.h"
#include "QtClient/status/StatusServer.h"
#include "QtClient/fileset/ThirdPartyPackageManager.h"

#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/Logger.h"
#include "core/inventory/LoggedOnUsers.h"
#include "core/services/MobileProfile.h"
#include "core/services/ProfileHelper.h"

#include <QFileInfo>

#include <atomic>

namespace HX {

namespace {

constexpr int kSystemScope = 1;
constexpr int kUserScope = 2;
constexpr int kInstalledByClient = 1;
constexpr int kInstalledByMdm = 2;

const QString kSignedProfileWithoutVerifyKey = QStringLiteral("fsSignedProfileFilesetWithoutVerifyKey");

std::atomic<FilesetContainer::AutopkgManagerFactory> s_autopkgManagerFactory{nullptr};

// The profile ID from what is loaded, without reading the container.
QString loadedProfileId(const FilesetContainer& revision)
{
    const hx_rest_server::ProfileAttributes settings = FilesetPropertyTools::getProfileSettings(revision.filesetProperties);
    if (settings.has_profile_id() && !settings.profile_id().empty())
        return QString::fromStdString(settings.profile_id());
    const uint fileId = revision.findMobileprofileFile();
    if (fileId == 0)
        return QString();
    return getMobileProfilePayloadIdentifierFromFile(PathTool::getPassivePathForFile(fileId));
}

} // namespace

bool FilesetContainer::isSystemProfileFileset() const
{
    return isProfileFileset() && FilesetPropertyTools::getProfileSettings(filesetProperties).system();
}

bool FilesetContainer::isUsersProfileFileset() const
{
    return isProfileFileset() && FilesetPropertyTools::getProfileSettings(filesetProperties).users();
}

bool FilesetContainer::isMDMProfileFileset(int scope) const
{
    if (!isProfileFileset())
        return false;
    if (!catalog)
        return ProfileHelper::isMDMEnrolled(); // nothing recorded anywhere
    return catalog->profileInstallType(loadedProfileId(*this), scope) == kInstalledByMdm;
}

QString FilesetContainer::getProfileID()
{
    properties();
    return loadedProfileId(*this);
}

gpb_kiosk::ModelProfile FilesetContainer::getModelProfile()
{
    const hx_rest_server::ProfileAttributes settings = FilesetPropertyTools::getProfileSettings(properties());
    gpb_kiosk::ModelProfile profile;
    profile.set_profile_id(settings.profile_id());
    profile.set_fs_id(revisionId);
    profile.set_version(version);
    if (settings.has_reinstall())
        profile.set_reinstall(settings.reinstall());
    return profile;
}

uint FilesetContainer::findSpecialFile(const QString& suffix) const
{
    uint found = 0;
    for (const auto& [id, file] : files)
        if (file->name.endsWith(suffix))
            found = id; // the map is in ascending ID order: the last match is the highest
    return found;
}

uint FilesetContainer::findMobileprofileFile() const { return findSpecialFile(QStringLiteral(".mobileconfig")); }

int FilesetContainer::downloadEveryFile()
{
    ServerConnection* connection = catalog ? catalog->serverConnection() : nullptr;
    if (isProfileFileset()) {
        const uint fileId = findMobileprofileFile();
        const QString profileId = fileId ? getProfileID() : QString();
        if (fileId && !profileId.isEmpty()) {
            const QString user = LoggedOnUsers::activeLDAPUser();
            const int code = connection ? connection->downloadProfileFile(profileId, fileId, user) : -1;
            if (cutByStop(code))
                return kFSClientAboutToClose;
            if (code != 0) {
                LOG_FATAL("error: %1 failed to download profile id %2 for user %3 in %4", code, profileId, user,
                          getNameOrIdOrBoth(true));
                return kFSManifestNetworkError;
            }
            LOG_DEBUG("downloaded profile id %1 for user %2 in %3", profileId, user, getNameOrIdOrBoth(true));
            return kFSSuccess;
        }
    }
    RevisionDownloadHandle held = RevisionDownloadHandle::heldFor(*this);
    const int code = resultOrStop(connection ? connection->downloadAllFilesetFiles(held) : kFSNetworkError);
    return code == kFSNetworkError ? kFSManifestNetworkError : code;
}

int FilesetContainer::downloadPassiveProfileIfMissing(const QString& path)
{
    if (QFileInfo::exists(path))
        return kFSSuccess;
    const int code = downloadEveryFile();
    if (code != 0)
        LOG_FATAL("failed to download missing profile for %1", getNameOrIdOrBoth(true));
    return code;
}

// The final status of an installed or adopted profile, reported like every activation's end.
static void completeProfileActivation(FilesetContainer& revision)
{
    const bool system = FilesetPropertyTools::getProfileSettings(revision.properties()).system();
    const FilesetStatusValue status
        = revision.isMDMProfileFileset(system ? kSystemScope : kUserScope) ? kFSHandledViaMdm : kFSProfileInstalled;
    revision.setStatus(status, 0);
    revision.filesActive = true;
    if (revision.catalog)
        revision.catalog->sendFilesetStatus(status, revision.revisionId, revision.version, 0, revision.associationId);
    LOG_DEBUG("Fileset set as Active: %1", revision.isActive());
}

int FilesetContainer::installProfile()
{
    properties();
    if (!isProfileFileset())
        return kFSSuccess;
    const QString profileId = getProfileID();
    const hx_rest_server::ProfileAttributes settings = FilesetPropertyTools::getProfileSettings(filesetProperties);
    if (!ProfileHelper::isMDMEnrolled()) {
        LOG_INFO("Installing profiles via command line unsupported since macOS Big Sur");
        setStatus(kFSProfilesCommandUnsupported, 0);
        return kFSProfilesCommandUnsupported;
    }
    if (settings.system()) {
        if (isMDMProfileFileset(kSystemScope)) {
            if (catalog)
                catalog->setProfileInstallType(profileId, kSystemScope, kInstalledByMdm);
            completeProfileActivation(*this);
            return kFSSuccess;
        }
        const QString passive = PathTool::getPassivePathForFile(findMobileprofileFile());
        if (const int code = downloadPassiveProfileIfMissing(passive); code != 0)
            return code;
        const QString error = ProfileHelper::installProfileForCurrentUser(getModelProfile(), passive);
        if (!error.isEmpty()) {
            LOG_FATAL("Could not activate profile id %1 for %2 reason %3", profileId, getNameOrIdOrBoth(true), error);
            return kFSProfileInstallFailed;
        }
        LOG_INFO("Installed profile id %1 for %2", profileId, getNameOrIdOrBoth(true));
        if (catalog)
            catalog->setProfileInstallType(profileId, kSystemScope, kInstalledByClient);
        completeProfileActivation(*this);
        return kFSSuccess;
    }
    if (LoggedOnUsers::activeUser().isEmpty())
        return kFSWaitingForLogin;
    if (catalog)
        catalog->setProfileInstallType(profileId, kUserScope,
                                       isMDMProfileFileset(kUserScope) ? kInstalledByMdm : kInstalledByClient);
    completeProfileActivation(*this);
    return kFSSuccess;
}

int FilesetContainer::removeProfile(bool force)
{
    properties();
    if (!isProfileFileset())
        return kFSSuccess;
    const QString profileId = getProfileID();
    const hx_rest_server::ProfileAttributes settings = FilesetPropertyTools::getProfileSettings(filesetProperties);
    if (force || !settings.system()) {
        if (catalog)
            catalog->removeInstalledByInfo(profileId, kUserScope);
        if (!force)
            return kFSSuccess;
    }
    if (isMDMProfileFileset(kSystemScope)) {
        if (catalog)
            catalog->removeInstalledByInfo(profileId, kSystemScope);
        return kFSSuccess;
    }
    const uint fileId = findMobileprofileFile();
    if (const int code = downloadPassiveProfileIfMissing(PathTool::getPassivePathForFile(fileId)); code != 0)
        return code;
    QString output;
    const int result = ProfileHelper::removeProfileForCurrentUser(profileId, output);
    if (result != 0)
        LOG_FATAL("Could not remove profile fileset %1, output: %2", name, output);
    else if (catalog)
        catalog->removeInstalledByInfo(profileId, kSystemScope);
    if (const auto found = files.find(fileId); found != files.end())
        found->second->deletePassiveFile();
    return result;
}

int FilesetContainer::updateProfile()
{
    LOG_INFO("Updating profile fileset: %1", name);
    const hx_rest_server::ProfileAttributes settings = FilesetPropertyTools::getProfileSettings(properties());
    const bool enrolled = ProfileHelper::isMDMEnrolled();
    const bool userBlocks = settings.users() && !(enrolled && isMDMProfileFileset(kUserScope));
    const bool systemBlocks = settings.system() && !(enrolled && isMDMProfileFileset(kSystemScope));
    if (!userBlocks && !systemBlocks) {
        removeProfile(isProfileScopeChanged());
        return installProfile();
    }
    LOG_INFO("Profiles cannot be managed via profiles command on macOS 11+");
    setStatus(kFSProfilesCommandUnsupported, 0);
    if (catalog)
        catalog->sendFilesetStatus(kFSProfilesCommandUnsupported, revisionId, version, 0, associationId);
    return kFSProfilesCommandUnsupported;
}

bool FilesetContainer::isProfileScopeChanged()
{
    const hx_rest_server::ProfileAttributes settings = FilesetPropertyTools::getProfileSettings(properties());
    if (!catalog)
        return false;
    const QString profileId = getProfileID();
    if (settings.users() && !settings.system())
        return !catalog->usersForProfileByType(profileId, kSystemScope).isEmpty();
    if (settings.system() && !settings.users())
        return !catalog->usersForProfileByType(profileId, kUserScope).isEmpty();
    return false;
}

void FilesetContainer::verifyProfile()
{
    properties();
    if (!isProfileFileset() || isMDMProfileFileset(kSystemScope))
        return;
    const QString passive = PathTool::getPassivePathForFile(findMobileprofileFile());
    QString profileId = getProfileID();
    if (profileId.isEmpty()) {
        if (downloadPassiveProfileIfMissing(passive) != 0)
            return;
        profileId = getProfileID();
    }
    if (!filesetProperties.contains(kSignedProfileWithoutVerifyKey)) {
        bool signedProfile = false;
        getMobileProfilePayload(passive, &signedProfile);
        if (signedProfile)
            return;
    }
    const hx_rest_server::ProfileAttributes settings = FilesetPropertyTools::getProfileSettings(filesetProperties);
    if (settings.reinstall() && settings.system() && !ProfileHelper::verifyProfileForCurrentUser(profileId, true)) {
        if (downloadEveryFile() == 0)
            installProfile();
    }
}

FilesetContainer::AutopkgManagerFactory FilesetContainer::setAutopkgManagerFactory(AutopkgManagerFactory factory)
{
    return s_autopkgManagerFactory.exchange(factory);
}

std::unique_ptr<ThirdPartyPackageManager> FilesetContainer::thirdPartyPackageManager()
{
    // The AutoPkg manager is the only kind a revision builds.
    if (!isAutoPkgFileset())
        return nullptr;
    const AutopkgManagerFactory factory = s_autopkgManagerFactory.load();
    return factory ? factory(this) : nullptr;
}

} // namespace HX
